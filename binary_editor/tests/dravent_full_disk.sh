#!/bin/bash
# dravent with its working folder on a 20 MiB tmpfs, a 10 MiB file open, the
# folder then filled: a hex digit typed in insert mode and Insert Bytes each
# show the disk-full messages and leave the document as it was; a digit
# typed in overwrite mode still lands, and Ctrl+S writes the file with just
# that byte changed. Exit 77 (skip) without Xvfb or xdotool, or where no
# tmpfs can be mounted (not root).
set -u
program=$(readlink -f "$1")
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
mkdir "$work/tmp" "$work/home"
mount -t tmpfs -o size=20m tmpfs "$work/tmp" 2>/dev/null || { echo "cannot mount a tmpfs: skipped"; exit 77; }
trap 'umount -l "$work/tmp" 2>/dev/null; scratch_cleanup' EXIT
head -c 10485760 /dev/urandom > "$work/doc.bin"
cp "$work/doc.bin" "$work/old.bin"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" TEMP="$work/tmp"
start_in_work "$program" doc.bin
main=$(wait_window 300 --pid "$pid") || fail "no window"
splash_gone "$pid" 520 317 || fail "the splash stays"
main=$(xdotool search --onlyvisible --pid "$pid" | tail -1)
fallocate -l $(( $(stat -f -c '%a * %S' "$work/tmp") )) "$work/tmp/filler" || fail "cannot fill the tmpfs"

# Answers every message box that shows within 3 s of the last; prints how many.
answer_boxes() {
  local count=0 box
  while box=$(wait_window 30 --name '^Critical Error$'); do
    count=$((count + 1))
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      xdotool search --onlyvisible --name '^Critical Error$' 2>/dev/null | grep -qx "$box" || break
      xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
      xdotool key Return
      sleep 0.5
    done
    [ "$count" -lt 5 ] || break
  done
  echo "$count"
}
focus() { xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"; sleep 0.3; }

focus
xdotool key 5
[ "$(answer_boxes)" = 2 ] || fail "typing on a full disk: not the two messages (disk full, expanding failed)"
focus
xdotool key alt+i
sleep 0.7
xdotool key b
dialog=$(window_named '^Insert Bytes$' 100) || fail "no Insert Bytes dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
xdotool key Return
[ "$(answer_boxes)" = 2 ] || fail "Insert Bytes on a full disk: not the two messages"
# Overwriting needs no room.
focus
xdotool key Insert a
sleep 0.5
[ "$(answer_boxes)" = 0 ] || fail "a message for an overwrite"
rm "$work/tmp/filler"
focus
title_marked "$pid"
xdotool key ctrl+s
title_unmarked "$pid" || fail "the save did not end"
expected=$(printf '%02x' $(( 0xa0 | ($(od -An -tu1 -N1 "$work/old.bin") & 0x0f) )))
[ "$(od -An -tx1 -N1 "$work/doc.bin" | tr -d ' ')" = "$expected" ] || fail "the typed digit was not saved"
cmp -s <(tail -c +2 "$work/doc.bin") <(tail -c +2 "$work/old.bin") || fail "the saved file differs past its first byte"
[ "$(stat -c %s "$work/doc.bin")" = 10485760 ] || fail "the saved file has another size"
quit_by_file_menu "$main" || fail "still running"
reap
[ "$status" = 0 ] || fail "exit status $status"
echo "ok"
