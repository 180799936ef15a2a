#!/usr/bin/env bash
# morva or varnoss on a screen of the given size under openbox, played as a
# user would, in a copy of its own. Started in a window, three F9 round trips
# through full screen each bring the window back exactly where it was (its
# frame's place and size). Started with "-full", F9 gives a window of the
# size given (the size start-up gives that screen), wholly on the screen with
# its title bar, and a round trip brings it back there. Escape ends the
# program with status 0 both times, and nothing from GTK or GLib reaches
# stderr.
# Usage: full_screen_window.sh morva|varnoss PROGRAM WIDTHxHEIGHT WINDOW_WxH
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop or xwininfo.
set -euo pipefail
name=$1 program=$2 screen=$3 window=$4

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb_wm "$screen" "$@"
export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_STATE_HOME=$work/state
unset SDL_VIDEODRIVER
width=${screen%x*} height=${screen#*x}

cp "$program" "$work/$name"
# A still picture: LODI,R0 $2A / STRA,R0 $18D0 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"
case $name in
  morva) title='^morva$' ;;
  varnoss) title='^Varnoss - ' ;;
  *) echo "no such program: $name" >&2; exit 2 ;;
esac

# The program's window in $id: found by its title once, then kept while it
# lasts.
id=""
find_window() {
  { [ -n "$id" ] && xwininfo -id "$id" > /dev/null 2>&1; } || id=$(window_named "$title" 10)
}
covers_screen() { find_window && [ "$(inner_box "$id")" = "0 0 $width $height" ]; }
windowed_as() { find_window && [ "$(frame_box "$id")" = "$1" ]; }
sized() { find_window && [ "$(inner_size "$id" | sed 's/ $//')" = "${window%x*} ${window#*x}" ]; }
# Sized as asked, and in the same place three looks in a row (the program
# sets the size before the place).
seen="" looks=0
settled() {
  local now
  sized || { looks=0; return 1; }
  now=$(frame_box "$id")
  [ "$now" = "$seen" ] && looks=$((looks + 1)) || { seen=$now; looks=1; }
  [ "$looks" -ge 3 ]
}
# The window has its frame and shows what the program drew (not all black).
drawn() {
  find_window || return 1
  xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '= ' || return 1
  import -depth 8 -window "$id" "$work/shot.ppm" 2>/dev/null || return 1
  PYTHONPATH="$testlib" python3 -c '
import sys
from ppm import read
_, _, pixels = read(sys.argv[1])
sys.exit(0 if any(pixels) else 1)' "$work/shot.ppm"
}
press() { find_window && xdotool windowfocus --sync "$id" key "$1"; }
where() { find_window && frame_box "$id"; }
quit_cleanly() {
  press Escape
  ends_within 100 || fail "$name still runs after Escape"
  reap
  [ "$status" -eq 0 ] || fail "exit status $status"
  ! grep -E 'Gtk-|Gdk-|GLib|pixman' "$work/out.txt" || fail "toolkit messages on stderr"
}
# round_trip N PLACE: F9 into full screen and F9 back to PLACE.
round_trip() {
  press F9
  wait_until 100 covers_screen || fail "round trip $1: no full screen: $(inner_box "$id")"
  press F9
  wait_until 100 windowed_as "$2" ||
    fail "round trip $1: the window came back at $(where), not at $2"
}

start_in_work "./$name" game.bin
id=$(window_named "$title" 200) || fail "no $name window"
wait_until 200 drawn || fail "the $name window shows nothing"
place=$(where)
for trip in 1 2 3; do round_trip "$trip" "$place"; done
on_screen "$id" "$width" "$height" || fail "the window is not wholly on the screen: $place"
quit_cleanly

start_in_work "./$name" -full game.bin
id=$(window_named "$title" 200) || fail "no $name window with -full"
wait_until 100 covers_screen || fail "-full gave no full screen: $(inner_box "$id")"
press F9
wait_until 100 settled || fail "F9 out of -full gave $(inner_size "$id"), not $window"
on_screen "$id" "$width" "$height" || fail "F9 out of -full: the window is not wholly on the screen: $(where)"
place=$(where)
round_trip 4 "$place"
quit_cleanly
echo "$name's window comes back from full screen where it was, and fits a $screen screen"
