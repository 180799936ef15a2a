#!/usr/bin/env bash
# What the emulators cost at normal speed on a ROM that only idles (it
# branches to itself): CPU share of one core, resident memory (now and peak)
# and thread count of morva, varnoss and pmemu, each under Xvfb and under
# SDL's offscreen driver, one after the other in the same run.
#
# Usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS] [SETTLE]
#   BUILD_DIR  build tree holding the programs (default build)
#   SECONDS    how long each program is measured (default 20)
#   SETTLE     seconds each program runs before measuring (default 3)
# Environment: IDLE_PROGRAMS (default "morva varnoss pmemu"; also
# "morva-full", "varnoss-full" started with -full, "morva-library" on its
# ROM library with no ROM, and "pmemu-monitor"),
# IDLE_DRIVERS (default "xvfb offscreen"), IDLE_ROM=FILE runs that ROM
# instead of the idle one, IDLE_SHOTS=DIR keeps a screenshot of each Xvfb run
# in DIR.
#
# pmemu starts in its debug monitor; under Xvfb F9 is typed into its window,
# under the offscreen driver (no keys) bench/pmemu_run starts it the same
# way. "pmemu-monitor" rows measure the monitor waiting for a key.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-20}
settle=${3:-3}
programs=${IDLE_PROGRAMS:-morva varnoss pmemu}
drivers=${IDLE_DRIVERS:-xvfb offscreen}
hz=$(getconf CLK_TCK)

source scripts/testlib/xvfb.sh
scratch_folder
xvfb_pid=""
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
trap 'scratch_cleanup; stop_xvfb' EXIT

# BCTA,UN $0000: the whole program. pmemu gets a 2001.Ini (AdLib at 388h,
# 64 cycles a scanline, every frame drawn).
if [ -n "${IDLE_ROM:-}" ]; then
  cp "$IDLE_ROM" "$work/idle.bin"
else
  printf '\x1F\x00\x00' > "$work/idle.bin"
  truncate -s 4096 "$work/idle.bin"
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

start_xvfb() {
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "cannot start Xvfb" >&2
  return 1
}

# Runs one program in a fresh folder of its own (so no saved state is read
# or left), measures it, ends it. Prints one table row.
measure() {  # driver name binary [option]
  local driver=$1 name=$2 binary=$3 dir="$work/$2"
  local args=(${4:-} idle.bin)
  [ "${4:-}" = library ] && args=()
  rm -rf "$dir"
  mkdir -p "$dir/bin"
  cp "$binary" "$dir/"
  cp "$work/idle.bin" "$dir/"
  printf 'ADLIBPORT=$388\r\nCYCLESPERSCANLINE=64\r\nFRAMESKIP=1\r\n' > "$dir/2001.Ini"
  (cd "$dir" && exec "./$(basename "$binary")" "${args[@]}") >"$dir/out.txt" 2>&1 &
  pid=$!
  if [ "$driver" = xvfb ] && [ "$name" = pmemu ]; then
    local window
    window=$(window_named '^pmemu$' 50) || true
    sleep 0.5
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      sleep 0.3
      xdotool key F9 2>/dev/null || true
    fi
  fi
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name ended early under $driver:" >&2
    cat "$dir/out.txt" >&2
    pid=""
    return 1
  fi
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  local rss hwm threads
  rss=$(status_kb "$pid" VmRSS)
  hwm=$(status_kb "$pid" VmHWM)
  threads=$(status_kb "$pid" Threads)
  if [ "$driver" = xvfb ] && [ -n "${IDLE_SHOTS:-}" ]; then
    mkdir -p "$IDLE_SHOTS"
    import -window root "$IDLE_SHOTS/$name.png" 2>/dev/null || true
  fi
  kill -TERM "$pid" 2>/dev/null || true
  ends_within 50 || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v d="$driver" -v n="$name" -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
      -v rss="$rss" -v hwm="$hwm" -v th="$threads" 'BEGIN {
    printf "%-10s %-14s %7.1f %9.1f %9.1f %8d\n", d, n, 100 * c / hz / (t1 - t0),
           rss / 1024, hwm / 1024, th }'
}

echo "idle ROM, ${seconds} s each after ${settle} s; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-14s %7s %9s %9s %8s\n' driver program "cpu %" "rss MB" "peak MB" threads
for driver in $drivers; do
  if [ "$driver" = xvfb ]; then
    export SDL_AUDIODRIVER=dummy
    unset SDL_VIDEODRIVER
    start_xvfb
  else
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    unset DISPLAY WAYLAND_DISPLAY
  fi
  for program in $programs; do
    case $program in
      morva) measure "$driver" morva "$build/shell/morva" ;;
      varnoss) measure "$driver" varnoss "$build/early_emulator/varnoss" ;;
      morva-full) measure "$driver" morva-full "$build/shell/morva" -full ;;
      morva-library) measure "$driver" morva-library "$build/shell/morva" library ;;
      varnoss-full) measure "$driver" varnoss-full "$build/early_emulator/varnoss" -full ;;
      pmemu)
        if [ "$driver" = xvfb ]; then
          measure "$driver" pmemu "$build/dos_emulator/pmemu"
        else
          measure "$driver" pmemu "$build/bench/pmemu_run"
        fi
        ;;
      pmemu-monitor) measure "$driver" pmemu-monitor "$build/dos_emulator/pmemu" ;;
    esac
  done
  stop_xvfb
done
