#!/usr/bin/env bash
# Runs the real pixaloon under its own Xvfb: dismisses the welcome box, clicks
# the top-left cell of sprite 1, saves the project through File > Save Project
# and the save dialog, checks the file, and ends through File > Exit.
# Usage: pixaloon_window.sh path/to/pixaloon
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
pixaloon=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"
source "$(dirname "$0")/../../scripts/testlib/forms_dialogs.sh"
# The output without GTK's dconf warnings.
fail() { echo "FAIL: $*" >&2; grep -v dconf "$work/out.txt" >&2 2>/dev/null || true; exit 1; }

"$pixaloon" > "$work/out.txt" 2>&1 &
pid=$!

box_answers '^Welcome$' Return
main=$(window_named '^pixaloon$' 50) || fail "no pixaloon window"
eval "$(xdotool getwindowgeometry --shell "$main")"

# Twips of the client area (below the 20-pixel menu bar) to screen pixels.
click_twips() { xdotool mousemove $((X + $1 / 15)) $((Y + 20 + $2 / 15)) click 1; sleep 0.2; }
# Cell 0 of sprite 1: frame 120,120 + sprite frame 240,360 + cell 120,360, and half a cell.
click_twips $((120 + 240 + 120 + 165)) $((120 + 360 + 360 + 150))

# File > Save Project (the third item).
file_item 3 '^Save As$'
xdotool type --delay 10 "$work/sprites.eap"
sleep 0.2
box_answers '^Save As$' Return
for _ in $(seq 20); do [ -s "$work/sprites.eap" ] && break; sleep 0.1; done
[ -f "$work/sprites.eap" ] || fail "no project file written"
line4=$(sed -n 4p "$work/sprites.eap" | tr -d '\r')
[ "$line4" = "      db          80h,00h,00h,00h,00h,00h,00h,00h" ] || fail "line 4 is '$line4'"

# File > Exit (the last item), tried again when the menu was not up in time.
for _ in 1 2 3; do
  file_menu Up Return
  ends_within 30 && break
  xdotool key Escape
done
kill -0 "$pid" 2>/dev/null && fail "pixaloon still running after Exit"
reap
[ "$status" -eq 0 ] || fail "exit status $status"
echo "pixaloon window test passed"
