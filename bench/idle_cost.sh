#!/usr/bin/env bash
# What the emulators cost at normal speed on a ROM that only idles (it
# branches to itself), or on a busy one: CPU time and share of one core,
# frames shown a second, resident memory (now and peak) and thread count of
# morva, varnoss and pmemu, each under Xvfb and under SDL's offscreen driver,
# one after the other in the same run. Under Xvfb the X server's own CPU share
# over the same time is shown too (it copies what the program shows).
#
# Usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS] [SETTLE]
#   BUILD_DIR  build tree holding the programs (default build)
#   SECONDS    how long each program is measured (default 20)
#   SETTLE     seconds each program runs before measuring (default 3)
# Environment: IDLE_PROGRAMS (default "morva varnoss pmemu"; also
# "morva-full", "varnoss-full" started with -full, "morva-smooth" and
# "varnoss-smooth" started with -full -filteron, "morva-library" on its
# ROM library with no ROM, "pmemu-monitor", and "pmemu-full" whose window is
# made as large as the screen),
# IDLE_DRIVERS (default "xvfb offscreen"), IDLE_ROM=FILE runs that ROM
# instead of the idle one ("busy" is the benchmark ROM busy_screen.bin, every
# row and sprite changed every frame), IDLE_SCREEN the Xvfb screen (default
# 1280x1024), IDLE_PIN=CPU runs each program pinned to that CPU with taskset,
# IDLE_SHOTS=DIR keeps a screenshot of each Xvfb run in DIR.
#
# Full screen on a busy ROM at 800x600 and at 1280x1024:
#   for s in 800x600 1280x1024; do IDLE_SCREEN=$s IDLE_ROM=busy IDLE_DRIVERS=xvfb \
#     IDLE_PROGRAMS="morva-full varnoss-full pmemu-full" bench/idle_cost.sh; done
#
# Frames shown are counted by build/bench/libpresent_count.so, preloaded into
# the program: every frame the program sends to its window (one in which
# something changed); "-" where it is not built.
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
screen=${IDLE_SCREEN:-1280x1024}
pin=()
[ -n "${IDLE_PIN:-}" ] && pin=(taskset -c "$IDLE_PIN")
counter=$build/bench/libpresent_count.so
[ -f "$counter" ] || counter=""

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
rom_name="idle ROM"
if [ "${IDLE_ROM:-}" = busy ]; then
  cp "$build/bench/busy_screen.bin" "$work/idle.bin"
  rom_name="busy ROM"
elif [ -n "${IDLE_ROM:-}" ]; then
  cp "$IDLE_ROM" "$work/idle.bin"
  rom_name="ROM $(basename "$IDLE_ROM")"
else
  printf '\x1F\x00\x00' > "$work/idle.bin"
  truncate -s 4096 "$work/idle.bin"
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
shown() { [ -s "$1" ] && od -An -t u8 -N8 "$1" | tr -d ' ' || echo 0; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

start_xvfb() {
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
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
  local preload=()
  [ -n "$counter" ] && preload=(env LD_PRELOAD="$counter" PRESENT_COUNT_FILE="$dir/shown")
  (cd "$dir" && exec "${preload[@]}" "${pin[@]}" "./$(basename "$binary")" "${args[@]}") \
    >"$dir/out.txt" 2>&1 &
  pid=$!
  if [ "$driver" = xvfb ] && [ "${name%-full}" = pmemu ]; then
    local window
    window=$(window_named '^pmemu$' 50) || true
    sleep 0.5
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      sleep 0.3
      xdotool key F9 2>/dev/null || true
      if [ "$name" = pmemu-full ]; then
        xdotool windowmove "$window" 0 0 windowsize "$window" 100% 100% 2>/dev/null || true
      fi
    fi
  fi
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name ended early under $driver:" >&2
    cat "$dir/out.txt" >&2
    pid=""
    return 1
  fi
  local t0 c0 t1 c1 f0 f1 x0=0 x1=0
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$pid")
  f0=$(shown "$dir/shown")
  [ -n "$xvfb_pid" ] && x0=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid")
  f1=$(shown "$dir/shown")
  [ -n "$xvfb_pid" ] && x1=$(cpu_ticks "$xvfb_pid")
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
  local fps=-
  [ -n "$counter" ] && fps=$(awk -v f="$((f1 - f0))" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f", f / (t1 - t0) }')
  local xcpu=-
  [ -n "$xvfb_pid" ] && xcpu=$(awk -v c="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f", 100 * c / hz / (t1 - t0) }')
  awk -v d="$driver" -v n="$name" -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
      -v fps="$fps" -v x="$xcpu" -v rss="$rss" -v hwm="$hwm" -v th="$threads" 'BEGIN {
    printf "%-10s %-14s %7.2f %7.1f %7s %7s %9.1f %9.1f %8d\n", d, n, c / hz,
           100 * c / hz / (t1 - t0), fps, x, rss / 1024, hwm / 1024, th }'
}

echo "$rom_name, ${seconds} s each after ${settle} s; Xvfb screen $screen;" \
     "${IDLE_PIN:+pinned to CPU $IDLE_PIN; }$(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-14s %7s %7s %7s %7s %9s %9s %8s\n' driver program "cpu s" "cpu %" fps "X cpu %" \
  "rss MB" "peak MB" threads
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
      morva-smooth) measure "$driver" morva-smooth "$build/shell/morva" "-full -filteron" ;;
      varnoss-smooth)
        measure "$driver" varnoss-smooth "$build/early_emulator/varnoss" "-full -filteron" ;;
      pmemu)
        if [ "$driver" = xvfb ]; then
          measure "$driver" pmemu "$build/dos_emulator/pmemu"
        else
          measure "$driver" pmemu "$build/bench/pmemu_run"
        fi
        ;;
      pmemu-monitor) measure "$driver" pmemu-monitor "$build/dos_emulator/pmemu" ;;
      pmemu-full) [ "$driver" = xvfb ] && measure "$driver" pmemu-full "$build/dos_emulator/pmemu" ;;
    esac
  done
  stop_xvfb
done
