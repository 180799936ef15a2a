#!/usr/bin/env bash
# Runs the real varnoss under Xvfb and sends SIGTERM while one of its dialogs
# is open: the message box of an .asm file that assembles to nothing (given on
# the command line), then the open dialog (F10 held in the running window).
# Each time the program must end with status 0 and write savestate.sna, as at
# any other time. Usage: varnoss_dialog_signal.sh path/to/varnoss
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
program=$1

# Own Xvfb, $work, and the trap that ends $pid.
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; cat "$work/out.txt" >&2 2>/dev/null || true; exit 1; }

cp "$program" "$work/varnoss"
printf '; nothing to assemble\n' > "$work/empty.asm"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN $0005
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"
sna=$work/savestate.sna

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
  kill -0 "$pid" 2>/dev/null || fail "varnoss ended before SIGTERM ($1)"
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "varnoss did not end on SIGTERM with the $1 open"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "varnoss exited with status $status ($1)"
  [ "$(stat -c %s "$sna" 2>/dev/null || echo 0)" -eq 8241 ] || fail "no savestate.sna ($1)"
}

# The message box comes before the window opens.
(cd "$work" && SDL_VIDEODRIVER=offscreen exec ./varnoss empty.asm) > "$work/out.txt" 2>&1 &
pid=$!
window_named '^varnoss$' > /dev/null || fail "no message box"
end_by_sigterm "message box"

# The open dialog from the running game's window.
rm -f "$sna"
unset SDL_VIDEODRIVER
(cd "$work" && exec ./varnoss count.bin) > "$work/out.txt" 2>&1 &
pid=$!
window=$(window_named '^Varnoss - ') || fail "no varnoss window"
sleep 1
opened=""
for _ in $(seq 10); do
  window=$(xdotool search --name '^Varnoss - ' 2>/dev/null | head -1 || true)
  if [ -n "$window" ] && xdotool mousemove --window "$window" 150 150 2>/dev/null; then
    xdotool keydown F10 && sleep 0.3 && xdotool keyup F10
    window_named '^Select file to read$' 30 > /dev/null && opened=1 && break
  fi
done
[ -n "$opened" ] || fail "F10 opened no dialog"
end_by_sigterm "open dialog"
[ "$(od -An -tu1 -j $((49 + 0x1800)) -N1 "$sna" | tr -d ' ')" = 90 ] || fail "the game's state was not saved"
echo "varnoss ended on SIGTERM with a message box and with the open dialog open, and saved its state"
