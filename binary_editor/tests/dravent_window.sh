#!/bin/bash
# Starts dravent under Xvfb on a 16-byte file whose name is not valid UTF-8
# (file names are bytes), switches to overwrite mode,
# types "41" over the first byte, saves with Ctrl+S, checks the file and
# leaves through File > Exit. Exit 77 (skip) without Xvfb or xdotool.
set -u
program="$1"
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
name=$'d\xc3\xa4ta-\xff.bin'
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' > "$work/$name"
mkdir -p "$work/home"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" TEMP="$work"
"$program" "$work/$name" > "$work/out.txt" 2>&1 &
pid=$!
wait_window 100 --pid "$pid" > /dev/null || fail "no window"  # the title holds the odd name
splash_gone "$pid" 520 317 || fail "the splash stays"
win=$(xdotool search --onlyvisible --pid $pid | tail -1)
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
xdotool key Insert 4 1
xdotool key ctrl+s
# The save has ended once the file holds the edit (or after 30 s).
for _ in $(seq 300); do [ "$(od -An -tx1 -N1 "$work/$name" | tr -d ' ')" = 41 ] && break; sleep 0.1; done
first=$(od -An -tx1 -N1 "$work/$name" | tr -d ' ')
size=$(stat -c %s "$work/$name")
quit_by_file_menu "$win" || fail "still running"
reap
[ "$first" = "41" ] || fail "first byte $first, expected 41"
[ "$size" = "16" ] || fail "size $size, expected 16"
[ "$status" = "0" ] || fail "exit status $status"
echo "ok"
