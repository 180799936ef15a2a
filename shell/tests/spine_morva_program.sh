#!/usr/bin/env bash
# Runs the real morva under SDL's offscreen video and dummy audio drivers with
# a small ROM, stops it with SIGTERM and checks bin/savestate.sna and
# bin/cfg.txt; then starts it again without arguments and checks that it
# resumed the saved game. Usage: spine_morva_program.sh path/to/morva
set -euo pipefail
morva=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../../scripts/testlib/signals.sh"

# The program's folder: a copy of the binary with a bin/ folder beside it.
cp "$morva" "$work/morva"
mkdir "$work/bin"
printf 'window_mode=2\r\nmonitor=1\r\n' > "$work/bin/cfg.txt"
# LODI,R0 $2A / STRA,R0 $18D0 / LODA,R0 $18D1 / ADDI,R0 1 / STRA,R0 $18D1 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x0C\x18\xD1\x84\x01\xCC\x18\xD1\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"

run_for() {  # seconds, arguments...
  local seconds=$1; shift
  (cd "$work" && exec ./morva "$@") > "$work/out.txt" 2>&1 &
  local pid=$!
  catches_signal "$pid" || true  # started: from here it runs for the seconds given
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "morva ended before SIGTERM"; }
  kill -TERM "$pid"
  local status=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "morva did not end on SIGTERM"; }
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/out.txt" >&2; fail "morva exited with status $status"; }
}

byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

check_snapshot() {  # what
  local sna=$work/bin/savestate.sna
  [ -f "$sna" ] || fail "$1: no bin/savestate.sna"
  [ "$(stat -c %s "$sna")" -eq 4925 ] || fail "$1: snapshot is $(stat -c %s "$sna") bytes, not 4925"
  [ "$(byte_at "$sna" 13)" -eq 255 ] || fail "$1: no snapshot marker"
  cmp -s -i 57:0 -n 4096 "$sna" "$work/game.bin" || fail "$1: the ROM block differs from game.bin"
  # RAM block from offset 4157; $18D0 was written by the program.
  [ "$(byte_at "$sna" $((4157 + 0xD0)))" -eq 42 ] || fail "$1: \$18D0 is not \$2A: the program did not run"
  [ ! -f "$work/savestate.sna" ] || fail "$1: snapshot written beside the program though bin/ exists"
}

check_config() {  # what
  local expected
  expected=$(printf 'version=1.0.0\r\nwindow_mode=2\r\nsmooth=0\r\nsave=1\r\nmenu=2\r\nmonitor=1\r\n')
  [ "$(cat "$work/bin/cfg.txt")" = "$expected" ] || fail "$1: bin/cfg.txt is: $(cat -A "$work/bin/cfg.txt")"
}

run_for 3 game.bin
check_snapshot "first run"
check_config "first run"

# Second start, no arguments: resumes from the snapshot (else no ROM would be saved).
run_for 2
check_snapshot "second run"
check_config "second run"

echo "morva ran, saved on SIGTERM and resumed"
