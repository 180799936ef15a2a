#!/usr/bin/env bash
# Starts glyphora under a virtual X server, answers the welcome box, types
# "hi" into the first cell of screen 1, saves the project and creates the
# data block through the File menu, then leaves by File > Exit. Passes when
# both files hold the typed text and the program ends by itself with status 0.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
exe="$1"
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
source "$(dirname "$0")/glyphora_gui.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

"$exe" > "$work/out.txt" 2>&1 &
pid=$!

w=$(window_named "^Welcome$" 200) || fail "no welcome box"
xdotool windowfocus --sync "$w" key Return
main=$(window_named "^Glyphora$" 200) || fail "no main window"
sleep 0.5
xdotool mousemove --window "$main" 90 260 click 1 sleep 0.2 type "hi"

save_as "$work/hi.eal"
menu "Up Up"                          # Create ASM
for i in $(seq 1 50); do [ -s "$work/hi.asm" ] && break; sleep 0.1; done
menu "Up"                             # Exit
ends_within 100 || fail "still running after Exit"
reap
[ $status -eq 0 ] || fail "exit status $status"

row=$(sed -n 3p "$work/hi.eal" | tr -d "\r")
[ "$row" = "\"H,I, , , , , , , , , , , , , , ,\"" ] || fail "project row: $row"
data=$(sed -n 2p "$work/hi.asm" | tr -d "\r")
[ "$data" = "    db    21h,22h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h" ] ||
  fail "data line: $data"
echo "glyphora typed, saved, exported and closed cleanly"
