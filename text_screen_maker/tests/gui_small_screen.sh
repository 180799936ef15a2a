#!/usr/bin/env bash
# glyphora on an 800x600 screen under openbox: the window lies wholly on the
# screen, and the far corners of the form are reached as a user would, with
# the scroll wheel and a click: "q" typed into the bottom-right cell of
# screen 2 (1AC0h + 0Fh) after scrolling down and right, "w" into the
# bottom-left cell of screen 1 (18C0h + 00h) after scrolling back left. Save
# Project must hold them there; File > Exit ends the program with status 0,
# and nothing from GTK, GLib or pixman reaches stderr.
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop, xwininfo,
# ImageMagick's import or Python.
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
command -v import > /dev/null && command -v python3 > /dev/null || { echo "import or python3 missing: skipped"; exit 77; }
own_xvfb_wm 800x600 "$@"
source "$(dirname "$0")/glyphora_gui.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

start_in_work "$exe"
w=$(window_named "^Welcome$" 200) || fail "no welcome box"
xdotool windowfocus --sync "$w" key Return
main=$(window_named "^Glyphora$" 200) || fail "no main window"
screen_settles || true
on_screen "$main" 800 600 || fail "window not wholly on the screen: $(frame_box "$main")"

# wheel BUTTON COUNT: turns the wheel over the form; waits until the form has
# moved and holds still.
wheel() {
  local before
  xdotool mousemove --window "$main" 400 300 sleep 0.2
  before=$(screen_hash)
  xdotool click --repeat "$2" --delay 30 "$1"
  screen_settles "$before" || true
}
# Clicks the lowest cell on the right or left of what the window shows below
# the menu bar and types into it.
type_into_corner() {  # right|left text
  local info x y width height spot
  info=$(xwininfo -id "$main")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
  read -r width height <<< "$(inner_size "$main")"
  import -depth 8 -window root "$work/shot.ppm"
  spot=$(PYTHONPATH="$testlib" testlib_python - "$work/shot.ppm" "$x" $((y + 20)) "$width" $((height - 20)) "$1" <<'PY'
import sys
from ppm import read

w, _, pixels = read(sys.argv[1])
x0, y0, width, height = map(int, sys.argv[2:6])
white = lambda x, y: pixels[(y * w + x) * 3:(y * w + x) * 3 + 3] == b"\xff\xff\xff"
# A cell is a white box some 20 pixels each way; frame edges are white lines.
def box(a, b, y):
    cx, top = (a + b) // 2, y
    while top > y0 and white(cx, top - 1):
        top -= 1
    return (cx, (top + y) // 2) if 14 <= b - a <= 30 and 14 <= y - top + 1 <= 30 else None
for y in range(y0 + height - 1, y0 - 1, -1):
    boxes, x = [], x0
    while x < x0 + width:
        start = x
        while x < x0 + width and white(x, y):
            x += 1
        if x > start and box(start, x, y):
            boxes.append(box(start, x, y))
        x += 1
    if boxes:
        print(*(boxes[-1] if sys.argv[6] == "right" else boxes[0]))
        break
PY
)
  [ -n "$spot" ] || fail "no cell seen at the $1"
  read -r x y <<< "$spot"
  xdotool mousemove "$x" "$y" sleep 0.2 click 1 sleep 0.3 type "$2"
  sleep 0.3
}

wheel 5 40   # down
wheel 7 60   # right
type_into_corner right q
wheel 6 60   # back left
type_into_corner left w

save_as "$work/corners.eal"
menu "Up"                             # Exit
ends_within 100 || fail "still running after Exit"
reap
[ "$status" -eq 0 ] || fail "exit status $status"

row=$(sed -n 15p "$work/corners.eal" | tr -d "\r")
[ "$row" = "\"W,$(blanks 15)\"" ] || fail "screen 1, row 18C0h: $row"
row=$(sed -n 28p "$work/corners.eal" | tr -d "\r")
[ "$row" = "\"$(blanks 15)Q,\"" ] || fail "screen 2, row 1AC0h: $row"
! grep -E 'Gtk-|Gdk-|GLib|pixman' "$work/out.txt" || fail "toolkit messages on stderr"
echo "glyphora fits an 800x600 screen and its far cells are reached by scrolling"
