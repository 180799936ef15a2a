#!/bin/sh
# Starts glyphora under a virtual X server, answers the welcome box, types
# "hi" into the first cell of screen 1, saves the project and creates the
# data block through the File menu, then leaves by File > Exit. Passes when
# both files hold the typed text and the program ends by itself with status 0.
exe="$1"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  exe="$1"; work="$2"
  "$exe" &
  pid=$!
  fail() { echo "$1"; kill $pid 2>/dev/null; exit 1; }
  window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
  # File menu entry by keys: Down n times from the top, or Up from the bottom.
  menu() { xdotool mousemove --window "$main" 17 8 click 1 sleep 0.5 key --delay 100 $1 sleep 0.2 key Return; }

  w=$(window "^Welcome$"); [ -n "$w" ] || fail "no welcome box"
  xdotool windowfocus --sync "$w" key Return
  main=$(window "^Glyphora$"); [ -n "$main" ] || fail "no main window"
  sleep 0.5
  xdotool mousemove --window "$main" 90 260 click 1 sleep 0.2 type "hi"

  menu "Down Down"                      # Save Project
  d=$(window "^Save As$"); [ -n "$d" ] || fail "no save dialog"
  xdotool windowfocus --sync "$d" key ctrl+a type "$work/hi.eal"
  sleep 0.5  # let the name field settle before it takes Return
  xdotool windowfocus --sync "$d" sleep 0.2 key Return
  for i in $(seq 1 50); do [ -s "$work/hi.eal" ] && break; sleep 0.1; done
  sleep 0.3
  menu "Up Up"                          # Create ASM
  for i in $(seq 1 50); do [ -s "$work/hi.asm" ] && break; sleep 0.1; done
  menu "Up"                             # Exit
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "still running after Exit"
  wait $pid
  status=$?
  [ $status -eq 0 ] || fail "exit status $status"
' sh "$exe" "$work" || exit 1
row=$(sed -n 3p "$work/hi.eal" | tr -d "\r")
[ "$row" = "\"H,I, , , , , , , , , , , , , , ,\"" ] || { echo "project row: $row"; exit 1; }
data=$(sed -n 2p "$work/hi.asm" | tr -d "\r")
[ "$data" = "    db    21h,22h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h" ] ||
  { echo "data line: $data"; exit 1; }
echo "glyphora typed, saved, exported and closed cleanly"
