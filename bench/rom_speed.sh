#!/usr/bin/env bash
# rom_bench for morva, varnoss and pmemu on the two benchmark ROMs, and MAME's
# -bench on the same ROMs when Debian's mame is installed (it is not part of
# the suite's setup; install it by hand to compare). Speeds are counted in
# processor time: emulated seconds per second of processor time the program
# used ("times real time per processor second"), which a loaded machine moves
# far less than the clock. The runs are interleaved (morva, varnoss, pmemu,
# MAME, then again) and each figure is the median of RUNS (default 3). MAME's
# start-up is taken out by timing a short and a long run and using the
# difference; rom_bench does not count its own.
# Usage: bench/rom_speed.sh [BUILD_DIR] [RUNS]
# Environment: ROM_SPEED_PIN=CPU runs every program pinned to that CPU.
set -euo pipefail
build=${1:-build}
runs=${2:-3}
bench=$build/bench
frames=20000
pin=()
[ -n "${ROM_SPEED_PIN:-}" ] && pin=(taskset -c "$ROM_SPEED_PIN")
cd "$bench"   # pmemu reads 2001.Ini from the current folder
out=$(mktemp)
trap 'rm -f "$out"' EXIT

rom_bench_speed() {  # emulator rom
  "${pin[@]}" ./rom_bench --emulator "$1" "$2" "$frames" | tail -1 |
    sed -E 's/.*, ([0-9.]+) times real time per processor second/\1/'
}

# Processor seconds (user and system) of a command; its output goes to $out.
processor_seconds() {
  local TIMEFORMAT='%U %S' t
  t=$( { time "$@" > "$out" 2>/dev/null; } 2>&1 )
  echo "$t" | awk '{ print $1 + $2 }'
}

mame_speed() {  # rom
  local c1 c2 e1 e2
  local args=(arcadia -cart "$PWD/$1" -nowindow -video none -sound none -bench)
  c1=$(processor_seconds "${pin[@]}" mame "${args[@]}" 20)
  e1=$(sed -nE 's/Average speed: .*\(([0-9]+) seconds\)/\1/p' "$out")
  c2=$(processor_seconds "${pin[@]}" mame "${args[@]}" 320)
  e2=$(sed -nE 's/Average speed: .*\(([0-9]+) seconds\)/\1/p' "$out")
  awk -v c1="$c1" -v c2="$c2" -v e1="$e1" -v e2="$e2" \
    'BEGIN { printf "%.1f", (c2 > c1 ? (e2 - e1) / (c2 - c1) : 0) }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "-" }'; }

mame=""
command -v mame >/dev/null 2>&1 && mame=mame
[[ -z $mame && -x /usr/games/mame ]] && PATH=$PATH:/usr/games && mame=mame

echo "median of $runs interleaved runs; ${ROM_SPEED_PIN:+pinned to CPU $ROM_SPEED_PIN; }$(nproc) cores;" \
     "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "times real time per processor second, and each emulator against MAME in the same run:"
printf '%-12s %8s %8s %8s %8s %12s %12s %12s\n' ROM morva varnoss pmemu MAME \
  morva/MAME varnoss/MAME pmemu/MAME
for rom in tight_loop.bin busy_screen.bin; do
  ms=() vs=() ps=() xs=()
  for _ in $(seq "$runs"); do
    ms+=("$(rom_bench_speed morva "$rom")")
    vs+=("$(rom_bench_speed varnoss "$rom")")
    ps+=("$(rom_bench_speed pmemu "$rom")")
    [[ -n $mame ]] && xs+=("$(mame_speed "$rom")")
  done
  m=$(median "${ms[@]}") v=$(median "${vs[@]}") p=$(median "${ps[@]}") x=-
  [[ -n $mame ]] && x=$(median "${xs[@]}")
  printf '%-12s %8s %8s %8s %8s %12s %12s %12s\n' "${rom%.bin}" "$m" "$v" "$p" "$x" \
    "$(ratio "$m" "$x")" "$(ratio "$v" "$x")" "$(ratio "$p" "$x")"
done
