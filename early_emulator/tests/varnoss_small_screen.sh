#!/usr/bin/env bash
# The real varnoss on an 800x600 screen under openbox: its window (scaled
# down to a mode that fits) lies wholly on the screen; the toolbar's open
# button opens the open dialog, transient for the window, on the screen and
# no larger than the window; Escape cancels it and it does not come back;
# Escape ends the program with status 0, and nothing from GTK or GLib reaches
# stderr.
# Usage: varnoss_small_screen.sh path/to/varnoss
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop or xwininfo.
set -euo pipefail
program=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb_wm 800x600 "$@"
export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset SDL_VIDEODRIVER

cp "$program" "$work/varnoss"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN $0005
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"
start_in_work ./varnoss count.bin
window_named '^Varnoss - ' > /dev/null || fail "no varnoss window"
sleep 1
main=$(window_named '^Varnoss - ') || fail "the varnoss window went"
on_screen "$main" 800 600 || fail "window not wholly on the screen: $(frame_box "$main")"

# The open button: toolbar slot 0, acting while held.
xdotool mousemove --window "$main" 20 14 mousedown 1 sleep 0.3 mouseup 1
dialog=$(window_named '^Select file to read$' 50) || fail "the open button opened no dialog"
sleep 0.5
owner=$(transient_for "$dialog")
[ "$owner" = "$main" ] || fail "the dialog is transient for '$owner', not for the window $main"
on_screen "$dialog" 800 600 || fail "dialog not wholly on the screen: $(frame_box "$dialog")"
read -r mw mh <<< "$(inner_size "$main")"
read -r dw dh <<< "$(inner_size "$dialog")"
[ "$dw" -le "$mw" ] && [ "$dh" -le "$mh" ] || fail "dialog ${dw}x$dh larger than the window ${mw}x$mh"

xdotool windowfocus --sync "$dialog" key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Select file to read$' > /dev/null || break; sleep 0.1; done
# The click's release came to the window before the dialog showed: the
# button is not left down, opening the dialog again.
! window_named '^Select file to read$' 10 > /dev/null || fail "the open dialog came back after it was cancelled"
xdotool windowfocus --sync "$main" key Escape
ends_within 100 || fail "varnoss still runs after Escape"
reap
[ "$status" -eq 0 ] || fail "exit status $status"
! grep -E 'Gtk-|Gdk-|GLib|pixman' "$work/out.txt" || fail "toolkit messages on stderr"
echo "varnoss opened wholly on an 800x600 screen with its open dialog transient for its window"
