#!/usr/bin/env bash
# Runs the real morva under Xvfb with no saved state: it must start on the
# library grid, and a click (xdotool) on the card of entry 10 must start that
# entry, so the snapshot written on SIGTERM holds its built-in image.
# Usage: library_morva_click.sh path/to/morva path/to/assets/morva/roms
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
morva=$1
roms=$2

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

cp "$morva" "$work/morva"
mkdir "$work/bin"
start_in_work ./morva

window_named '^morva$' > /dev/null || fail "no morva window"
screen_settles || true   # the grid fades in over 20 frames

# Window mode 8 (720 x 651) on this desktop; entry 10 (row 1, column 1) has
# its card at (86, 163), 78 x 96 pixels.
# Try again if the window vanished before the click.
clicked=""
for _ in $(seq 20); do
  if point_into '^morva$' 125 211; then
    sleep 0.3
    xdotool click 1 && clicked=1 && break
  fi
  sleep 0.2
done
[ -n "$clicked" ] || fail "could not click the morva window"
sleep 1

end_by_sigterm morva

sna=$work/bin/savestate.sna
[ -f "$sna" ] || fail "no bin/savestate.sna"
cmp -s -i 57:0 -n 4096 "$sna" "$roms/Boxing.bin" || fail "the snapshot does not hold entry 10's image"
echo "morva started on the library and a click started entry 10"
