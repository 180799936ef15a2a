#!/bin/bash
# Starts dravent under Xvfb on a 16-byte file whose name is not valid UTF-8
# (file names are bytes), switches to overwrite mode,
# types "41" over the first byte, saves with Ctrl+S, checks the file and
# leaves through File > Exit. Exit 77 (skip) without Xvfb or xdotool.
set -u
program="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$'d\xc3\xa4ta-\xff.bin'
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' > "$work/$name"
mkdir -p "$work/home"

cat > "$work/inner.sh" <<'INNER'
set -u
program="$1"; work="$2"; name="$3"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TEMP="$work"
"$program" "$work/$name" > "$work/log.txt" 2>&1 &
pid=$!
win=""
for i in $(seq 1 50); do
  win=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | tail -1)  # the title holds the odd name
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "no window"; kill $pid; exit 1; }
sleep 3.5   # the splash window closes after 2.5 s
win=$(xdotool search --onlyvisible --pid $pid | tail -1)
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
xdotool key Insert 4 1
sleep 0.3
xdotool key ctrl+s
sleep 1
first=$(od -An -tx1 -N1 "$work/$name" | tr -d ' ')
size=$(stat -c %s "$work/$name")
# A loaded machine can drop the menu keys: try File > Exit a few times.
for attempt in 1 2 3 4 5; do
  xdotool key alt+f
  sleep 1
  xdotool key x
  for i in $(seq 1 25); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  kill -0 $pid 2>/dev/null || break
  xdotool key Escape 2>/dev/null
done
if kill -0 $pid 2>/dev/null; then echo "still running"; kill $pid; exit 1; fi
wait $pid; status=$?
cat "$work/log.txt"
[ "$first" = "41" ] || { echo "first byte $first, expected 41"; exit 1; }
[ "$size" = "16" ] || { echo "size $size, expected 16"; exit 1; }
[ "$status" = "0" ] || { echo "exit status $status"; exit 1; }
echo "ok"
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/inner.sh" "$program" "$work" "$name"
