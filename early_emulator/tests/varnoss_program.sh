#!/bin/bash
# Runs the real varnoss under SDL's offscreen video and dummy audio drivers
# with a small ROM, ends it with SIGTERM, and expects a clean exit that leaves
# an 8,241-byte savestate.sna beside the program; a second start resumes it.
# Then 8 KB and 16 KB ROMs whose main loop lies in their last block: the
# snapshot holds that block and a start without the ROM runs on in it.
set -u
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/varnoss"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN to itself (the early core has no escape)
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
. "$(dirname "$0")/../../scripts/testlib/signals.sh"

run() {
  "$work/varnoss" "$@" &
  local pid=$!
  catches_signal "$pid" || true  # started: from here it runs for 2 s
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
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# BCTA,UN loop at $0000; LODI,R0 $5A, STRA,R0 $1800, RETC,UN at $0010; and at
# file offset $at (console address $loop): BSTA,UN $0010, BCTA,UN loop.
for case in "8192 4096 8192" "16384 12288 20480"; do
  set -- $case
  size=$1 at=$2 loop=$3
  rom="$work/big.bin"
  head -c "$size" /dev/zero > "$rom"
  hi=$(printf '\\x%02x' $((loop >> 8))) lo=$(printf '\\x%02x' $((loop & 255)))
  printf "\\x1f$hi$lo" | dd of="$rom" conv=notrunc status=none
  printf '\x04\x5a\xcc\x18\x00\x17' | dd of="$rom" bs=1 seek=16 conv=notrunc status=none
  printf "\\x3f\\x00\\x10\\x1f$hi$lo" | dd of="$rom" bs=1 seek="$at" conv=notrunc status=none
  rm -f "$work/savestate.sna"
  run "$rom" || { echo "$size: first run failed"; exit 1; }
  sna="$work/savestate.sna"
  size_now=$(stat -c %s "$sna" 2>/dev/null || echo 0)
  [ "$size_now" -eq 32821 ] || { echo "$size: savestate.sna is $size_now bytes"; exit 1; }
  # The second block holds $2000-$7FFF from offset 8245.
  [ "$(byte_at "$sna" $((8245 + loop - 0x2000)))" = 63 ] || { echo "$size: last block not saved"; exit 1; }
  run || { echo "$size: second run failed"; exit 1; }
  iar=$(( $(byte_at "$sna" 24) * 256 + $(byte_at "$sna" 25) ))
  if ! { [ "$iar" -ge 16 ] && [ "$iar" -lt 22 ]; } && ! { [ "$iar" -ge "$loop" ] && [ "$iar" -lt $((loop + 6)) ]; }; then
    echo "$size: the resumed game left its code (IAR $iar)"; exit 1
  fi
  [ "$(byte_at "$sna" $((49 + 0x1800)))" = 90 ] || { echo "$size: the game did not run"; exit 1; }
done
echo ok
