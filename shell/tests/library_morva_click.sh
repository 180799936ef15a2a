#!/usr/bin/env bash
# Runs the real morva under Xvfb with no saved state: it must start on the
# library grid, and a click (xdotool) on the card of entry 10 must start that
# entry, so the snapshot written on SIGTERM holds its built-in image.
# Usage: library_morva_click.sh path/to/morva path/to/assets/morva/roms
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
morva=$1
roms=$2

# Own Xvfb, $work, and the trap that ends $pid.
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
fail() { echo "FAIL: $*" >&2; cat "$work/out.txt" >&2 2>/dev/null || true; exit 1; }

cp "$morva" "$work/morva"
mkdir "$work/bin"
(cd "$work" && exec ./morva) > "$work/out.txt" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^morva$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no morva window"
sleep 1.5   # the grid fades in over 20 frames

# Window mode 8 (720 x 651) on this desktop; entry 10 (row 1, column 1) has
# its card at (86, 163), 78 x 96 pixels.
# The display layer may re-create its window while opening: take the id anew
# right before the click, and try again if it vanished in between.
clicked=""
for _ in $(seq 20); do
  window=$(xdotool search --name '^morva$' 2>/dev/null | head -1 || true)
  if [ -n "$window" ] && xdotool mousemove --window "$window" 125 211 2>/dev/null; then
    sleep 0.3
    xdotool click 1 && clicked=1 && break
  fi
  sleep 0.2
done
[ -n "$clicked" ] || fail "could not click the morva window"
sleep 1

kill -0 "$pid" 2>/dev/null || fail "morva ended"
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "morva did not end on SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "morva exited with status $status"

sna=$work/bin/savestate.sna
[ -f "$sna" ] || fail "no bin/savestate.sna"
cmp -s -i 57:0 -n 4096 "$sna" "$roms/Boxing.bin" || fail "the snapshot does not hold entry 10's image"
echo "morva started on the library and a click started entry 10"
