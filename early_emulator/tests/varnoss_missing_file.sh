#!/usr/bin/env bash
# varnoss on an 800x600 screen under openbox, in a copy of its own: a game is
# played and left with Escape, which saves it. Started again with a name that
# is no file and with a folder on its command line, varnoss names both on
# standard error and starts as without them: its window shows the saved game
# again, as it was. Escape ends it with status 0, and nothing else reaches
# stderr.
# Usage: varnoss_missing_file.sh path/to/varnoss
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop, xwininfo,
# ImageMagick's import or Python.
set -euo pipefail
program=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
command -v import > /dev/null && command -v python3 > /dev/null || { echo "import or python3 missing: skipped"; exit 77; }
own_xvfb_wm 800x600 "$@"
export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_STATE_HOME=$work/state
unset SDL_VIDEODRIVER

cp "$program" "$work/varnoss"
mkdir "$work/folder"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN $0005
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"

# shot FILE: the window's picture into FILE (false while there is no window).
shot() {
  local id
  id=$(xdotool search --onlyvisible --name '^Varnoss - ' 2> /dev/null | head -1) && [ -n "$id" ] &&
    import -depth 8 -window "$id" "$1" 2> /dev/null
}
# The window shows the game: the same picture twice running, not all black.
steady() {
  shot "$work/a.ppm" && shot "$work/b.ppm" && cmp -s "$work/a.ppm" "$work/b.ppm" &&
    PYTHONPATH="$testlib" python3 -c '
import sys
from ppm import read
_, _, pixels = read(sys.argv[1])
sys.exit(0 if any(pixels) else 1)' "$work/a.ppm"
}
shows_the_game() { shot "$work/now.ppm" && cmp -s "$work/now.ppm" "$work/game.ppm"; }
leave() {
  xdotool windowfocus --sync "$(window_named '^Varnoss - ')" key Escape
  ends_within 100 || fail "varnoss still runs after Escape"
  reap
  [ "$status" -eq 0 ] || fail "exit status $status"
}

start_in_work ./varnoss count.bin
window_named '^Varnoss - ' 200 > /dev/null || fail "no varnoss window"
wait_until 100 steady || fail "the game did not show"
cp "$work/a.ppm" "$work/game.ppm"
leave
[ -s "$work/savestate.sna" ] || fail "no savestate.sna after Escape"

start_in_work ./varnoss nonexist.bin folder
window_named '^Varnoss - ' 200 > /dev/null || fail "no varnoss window with names it cannot read"
wait_until 100 shows_the_game || fail "the saved game did not show again"
leave
expected="varnoss: cannot open nonexist.bin: no such file
varnoss: cannot open folder: is a folder"
[ "$(cat "$work/out.txt")" = "$expected" ] || fail "standard error is not just the two names"
echo "varnoss names what it cannot open and starts as without it"
