#!/usr/bin/env bash
# Typing through the real window under a virtual X server: "hi" from cell 0,
# then "xyz" from cell 0 again (cells 0 and 1 are taken: they keep H and I
# while the cursor moves on, so Z lands in cell 2); Save Project; Load Project
# of the same file, then "ab" from cell 5 of the loaded design; Save Project
# to a second file. Passes when the two files hold H,I,Z and H,I,Z,,,A,B.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
exe="$1"
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
source "$(dirname "$0")/glyphora_gui.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

"$exe" > "$work/out.txt" 2>&1 &
pid=$!
# Types into cell n of screen 1 (row 0), after a click on it.
cell() { xdotool windowfocus --sync "$main" mousemove --window "$main" $((86 + 25 * $1)) 253 click 1 sleep 0.3 type --delay 80 "$2"; sleep 0.3; }

w=$(window_named "^Welcome$" 200) || fail "no welcome box"
xdotool windowfocus --sync "$w" key Return
main=$(window_named "^Glyphora$" 200) || fail "no main window"
sleep 0.5
cell 0 "hi"
cell 0 "xyz"
save_as "$work/one.eal"

menu "Down Down Down"                 # Load Project
d=$(window_named "^Open$" 200) || fail "no open dialog"
xdotool windowfocus --sync "$d" key ctrl+l sleep 0.3 type "$work/one.eal"
sleep 0.5
xdotool windowfocus --sync "$d" sleep 0.2 key Return
gone "^Open$"
cell 5 "ab"
save_as "$work/two.eal"

menu "Up"                             # Exit
ends_within 100 || fail "still running after Exit"
reap
[ $status -eq 0 ] || fail "exit status $status"

one=$(sed -n 3p "$work/one.eal" | tr -d "\r")
[ "$one" = "\"H,I,Z,$(blanks 13)\"" ] || fail "first project row: $one"
two=$(sed -n 3p "$work/two.eal" | tr -d "\r")
[ "$two" = "\"H,I,Z,$(blanks 2)A,B,$(blanks 9)\"" ] || fail "second project row: $two"
echo "glyphora typed over taken cells and into a loaded design"
