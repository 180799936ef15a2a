#!/usr/bin/env bash
# Runs the real morva under Xvfb and sends SIGTERM while one of its dialogs is
# open: the message box of an .asm file with an error (given on the command
# line), then the open dialog (F10 in the running game's window). Each time
# morva must end with status 0 and write bin/savestate.sna, as at any other
# time. Usage: morva_dialog_signal.sh path/to/morva
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
morva=$1

# Own Xvfb, $work, and the trap that ends $pid.
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; cat "$work/out.txt" >&2 2>/dev/null || true; exit 1; }

cp "$morva" "$work/morva"
mkdir "$work/bin"
printf 'NOSUCHWORD\n' > "$work/bad.asm"
# LODI,R0 $2A / STRA,R0 $18D0 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"
sna=$work/bin/savestate.sna

window_named() {  # regex [tenths of a second, 100]: waits for a window of that name
  local id=""
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

end_by_sigterm() {  # what is open
  kill -0 "$pid" 2>/dev/null || fail "morva ended before SIGTERM ($1)"
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "morva did not end on SIGTERM with the $1 open"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "morva exited with status $status ($1)"
  [ -f "$sna" ] || fail "no bin/savestate.sna ($1)"
}

# The message box comes before the window opens.
(cd "$work" && SDL_VIDEODRIVER=offscreen exec ./morva bad.asm) > "$work/out.txt" 2>&1 &
pid=$!
window_named '^morva$' > /dev/null || fail "no message box"
end_by_sigterm "message box"

# The open dialog from the running game's window.
rm -f "$sna"
unset SDL_VIDEODRIVER
(cd "$work" && exec ./morva game.bin) > "$work/out.txt" 2>&1 &
pid=$!
window_named '^morva$' > /dev/null || fail "no morva window"
sleep 1
opened=""
for _ in $(seq 10); do
  window=$(xdotool search --name '^morva$' 2>/dev/null | head -1 || true)
  if [ -n "$window" ] && xdotool mousemove --window "$window" 150 150 2>/dev/null; then
    xdotool keydown F10 && sleep 0.3 && xdotool keyup F10
    window_named '^Load File: Enter file name$' 30 > /dev/null && opened=1 && break
  fi
done
[ -n "$opened" ] || fail "F10 opened no dialog"
end_by_sigterm "open dialog"
# $18D0 lies at offset 4157 + $D0 of a 4 KB game's snapshot.
[ "$(od -An -tu1 -j $((4157 + 0xD0)) -N1 "$sna" | tr -d ' ')" = 42 ] || fail "the game's state was not saved"
echo "morva ended on SIGTERM with a message box and with the open dialog open, and saved its state"
