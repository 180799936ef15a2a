#!/usr/bin/env bash
# glyphora on a screen of the given size under openbox, as an artist types:
# the cell that takes the next key stays in view wherever the form scrolls.
# Typed from cell 0 of screen 2, the view follows to its last column (1A0Fh)
# and then down to its last cell (1ACFh); typing into the last cell of
# screen 1 (18CFh) wraps to its first, which comes into view. Help then shows
# its text wrapped inside the window, with no scroll bars and Close wholly in
# view; Close brings the form back where it was. File > Exit ends the program
# with status 0, and nothing from GTK, GLib or pixman reaches stderr.
# Usage: gui_view.sh path/to/glyphora WIDTHxHEIGHT
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop, xwininfo,
# ImageMagick's import or Python.
set -euo pipefail
exe=$(realpath "$1") screen=$2
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
command -v import > /dev/null && command -v python3 > /dev/null || { echo "import or python3 missing: skipped"; exit 77; }
own_xvfb_wm "$screen" "$@"
source "$(dirname "$0")/glyphora_gui.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
here=$(cd "$(dirname "$0")" && pwd)

# view WHAT ARGS...: glyphora_view.py on a new screenshot of the window; why
# it failed goes to $work/why.txt.
view() {
  local what=$1
  shift
  import -depth 8 -window "$main" "$work/shot.ppm" 2> /dev/null &&
    PYTHONPATH="$testlib" python3 "$here/glyphora_view.py" "$what" "$work/shot.ppm" "$@" 2> "$work/why.txt"
}
# in_view GLYPHS [CELLS] WHAT: waits until the focused cell is in view with
# that row (see glyphora_view.py); fails naming WHAT when it never is.
in_view() {
  local what=${*: -1}
  wait_until 100 view cell "${@:1:$#-1}" || fail "$what: $(cat "$work/why.txt")"
}
# row N: N letters, then blanks to the end of the 16 cells.
row() { printf 'W%.0s' $(seq "$1"); printf ' %.0s' $(seq $((16 - $1))); }

cp "$exe" "$work/glyphora"
start_in_work ./glyphora
w=$(window_named "^Welcome$" 200) || fail "no welcome box"
xdotool windowfocus --sync "$w" key Return
main=$(window_named "^Glyphora$" 200) || fail "no main window"
wait_until 100 view focus > /dev/null || fail "at the start: $(cat "$work/why.txt")"

# Cell 0 of screen 1 (1800h), then cell 0 of screen 2 (1A00h), clicked where
# the form shows them before it scrolls.
xdotool mousemove --window "$main" 86 253 click 1 type A
xdotool mousemove --window "$main" 556 253 click 1 type BCDEFGHIJKLMNOP
in_view 15 1 "the last column of screen 2"
xdotool type "Q$(for r in $(seq 11); do row "$r"; done)WWWWWWWWWWWW   "
in_view 12 4 "the last cell of screen 2"

# The last cell of screen 1 lies 470 pixels to the left of screen 2's; a
# letter typed there wraps to cell 0, which holds the A.
read -r x y <<< "$(view focus)"
xdotool mousemove --window "$main" $((x - 470)) "$y" click 1 type Z
in_view here "the first cell of screen 1 after the wrap"
import -depth 8 -window "$main" "$work/design.ppm"

# Help, from its command on the menu bar.
xdotool mousemove --window "$main" 52 8 click 1
wait_until 100 view help > "$work/close.txt" || fail "Help: $(cat "$work/why.txt")"
read -r x y < "$work/close.txt"
xdotool mousemove --window "$main" "$x" "$y" click 1
# Back as it was: the same view, the focus where it was.
same_as_before() {
  import -depth 8 -window "$main" "$work/shot.ppm" 2> /dev/null && cmp -s "$work/shot.ppm" "$work/design.ppm"
}
wait_until 100 same_as_before || fail "Close did not bring the form back as it was"

menu "Up"                             # Exit
ends_within 100 || fail "still running after Exit"
reap
[ "$status" -eq 0 ] || fail "exit status $status"
! grep -E 'Gtk-|Gdk-|GLib|pixman' "$work/out.txt" || fail "toolkit messages on stderr"
echo "glyphora keeps the cell being typed into in view, and its Help fits the window"
