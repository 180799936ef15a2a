#!/bin/bash
# Runs the real varnoss under SDL's offscreen video and dummy audio drivers
# with a small ROM, ends it with SIGTERM, and expects a clean exit that leaves
# an 8,241-byte savestate.sna beside the program; a second start resumes it.
set -u
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/varnoss"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN to itself (the early core has no escape)
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

run() {
  "$work/varnoss" "$@" &
  local pid=$!
  sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "varnoss ended by itself"
    wait "$pid"
    return 1
  fi
  kill -TERM "$pid"
  wait "$pid"
}

run -ntsc "$work/count.bin" || { echo "first run failed"; exit 1; }
size=$(stat -c %s "$work/savestate.sna" 2>/dev/null || echo 0)
[ "$size" -eq 8241 ] || { echo "savestate.sna is $size bytes"; exit 1; }
# $1800 is saved at offset 45 + 4 + $1800.
stored=$(od -An -tu1 -j $((49 + 0x1800)) -N1 "$work/savestate.sna" | tr -d ' ')
[ "$stored" = "90" ] || { echo "the program did not run ($stored)"; exit 1; }
run -pal || { echo "second run failed"; exit 1; }
code=$(od -An -tu1 -j 49 -N1 "$work/savestate.sna" | tr -d ' ')
[ "$code" = "4" ] || { echo "second start did not resume the snapshot ($code)"; exit 1; }
echo ok
