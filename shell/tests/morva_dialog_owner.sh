#!/usr/bin/env bash
# The real morva on an 800x600 screen under openbox. Its window lies wholly
# on the screen; F10's open dialog is transient for it, on the screen and no
# larger than it (Escape cancels). Ctrl+S's save dialog then takes a name
# that cannot be written: while the message box that follows is up, morva's
# window shows what it showed before the dialog wherever the box does not
# cover it (no stale pixels of the dialog). The box is transient for the
# window too; Return closes it, Escape ends morva with status 0, and nothing
# from GTK or GLib reaches stderr. Usage: morva_dialog_owner.sh path/to/morva
# Exits 77 (skipped) without Xvfb, xdotool, openbox, xprop, xwininfo,
# ImageMagick's import or Python.
set -euo pipefail
morva=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
command -v import > /dev/null && command -v python3 > /dev/null || { echo "import or python3 missing: skipped"; exit 77; }
own_xvfb_wm 800x600 "$@"
export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset SDL_VIDEODRIVER

cp "$morva" "$work/morva"
mkdir "$work/bin"
# A still picture: LODI,R0 $2A / STRA,R0 $18D0 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"
open_title='^Load File: Enter file name$'

start_in_work ./morva game.bin
window_named '^morva$' > /dev/null || fail "no morva window"
screen_settles || true   # the picture grows into place over 20 frames
main=$(window_named '^morva$') || fail "the morva window went"
on_screen "$main" 800 600 || fail "window not wholly on the screen: $(frame_box "$main")"
read -r mw mh <<< "$(inner_size "$main")"

dialog_gone() {  # title
  for _ in $(seq 50); do xdotool search --onlyvisible --name "$1" > /dev/null || return 0; sleep 0.1; done
  fail "the dialog $1 stayed"
}

key_opens '^morva$' F10 "$open_title" || fail "F10 opened no dialog"
dialog=$(window_named "$open_title") || fail "the open dialog went"
sleep 0.5
owner=$(transient_for "$dialog")
[ "$owner" = "$main" ] || fail "the dialog is transient for '$owner', not for the window $main"
on_screen "$dialog" 800 600 || fail "dialog not wholly on the screen: $(frame_box "$dialog")"
read -r dw dh <<< "$(inner_size "$dialog")"
[ "$dw" -le "$mw" ] && [ "$dh" -le "$mh" ] || fail "dialog ${dw}x$dh larger than the window ${mw}x$mh"
xdotool windowfocus --sync "$dialog" key Escape
dialog_gone "$open_title"
sleep 0.5

import -depth 8 -window "$main" "$work/before.ppm"
# Ctrl+S: the snapshot's save dialog, then a name that cannot be written.
save_title='^Save Snapshot: Enter file name$'
for _ in $(seq 10); do
  point_into '^morva$' 150 150 && xdotool keydown ctrl keydown s sleep 0.3 keyup s keyup ctrl
  window_named "$save_title" 30 > /dev/null && break
done
dialog=$(window_named "$save_title" 10) || fail "Ctrl+S opened no save dialog"
sleep 0.5
xdotool windowfocus --sync "$dialog" key ctrl+a type "/proc/x.sna"
sleep 0.5
xdotool windowfocus --sync "$dialog" sleep 0.2 key Return
dialog_gone "$save_title"
box=""
for _ in $(seq 50); do
  box=$(xdotool search --onlyvisible --name '^morva$' | grep -vx "$main" | head -1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box after the failed save"
sleep 0.5
[ "$(transient_for "$box")" = "$main" ] || fail "the message box is not transient for the window"
import -depth 8 -window "$main" "$work/during.ppm"
read -r wx wy _ _ <<< "$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
read -r bx by bw bh <<< "$(frame_box "$box")"
# The picture below the menu strip, outside the box, as it was before.
PYTHONPATH="$testlib" testlib_python - "$work/before.ppm" "$work/during.ppm" $((bx - wx)) $((by - wy)) "$bw" "$bh" <<'PY' || fail "stale pixels in morva's window while the message box is up"
import sys
from ppm import read

w, h, a = read(sys.argv[1])
w2, h2, b = read(sys.argv[2])
bx, by, bw, bh = map(int, sys.argv[3:7])
assert (w, h) == (w2, h2), "window size changed"
stale = [(x, y) for y in range(62, h) for x in range(w)
         if not (bx <= x < bx + bw and by <= y < by + bh)
         and a[(y * w + x) * 3:(y * w + x) * 3 + 3] != b[(y * w + x) * 3:(y * w + x) * 3 + 3]]
if stale:
    xs, ys = [p[0] for p in stale], [p[1] for p in stale]
    print("%d pixels differ within x %d-%d, y %d-%d" % (len(stale), min(xs), max(xs), min(ys), max(ys)))
    sys.exit(1)
PY

xdotool windowfocus --sync "$box" key Return
sleep 0.5
xdotool windowfocus --sync "$main" key Escape
ends_within 100 || fail "morva still runs after Escape"
reap
[ "$status" -eq 0 ] || fail "exit status $status"
! grep -E 'Gtk-|Gdk-|GLib|pixman' "$work/out.txt" || fail "toolkit messages on stderr"
grep -q '/proc/x.sna' "$work/out.txt" || fail "no report of the failed save"
echo "morva's dialogs belong to its window, and its picture is whole again under a message box"
