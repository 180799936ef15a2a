#!/usr/bin/env bash
# rom_bench for morva, varnoss and pmemu on the two benchmark ROMs, and MAME's
# -bench on the same ROMs when Debian's mame is installed (it is not part of
# the suite's setup; install it by hand to compare). Each figure is the best of
# RUNS runs (default 3): the machine is shared, and the best run is the one
# least disturbed. Usage: bench/rom_speed.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
bench=$build/bench
frames=20000
cd "$bench"   # pmemu reads 2001.Ini from the current folder

best_rom_bench() {  # emulator rom
  local best=0 r
  for _ in $(seq "$runs"); do
    r=$(./rom_bench --emulator "$1" "$2" "$frames" | tail -1 | sed -E 's/.*, ([0-9.]+) times real time/\1/')
    best=$(echo "if ($r > $best) $r else $best" | bc)
  done
  echo "$best"
}

best_mame() {  # rom
  local best=0 r
  for _ in $(seq "$runs"); do
    r=$(mame arcadia -cart "$PWD/$1" -bench 10 -nowindow -video none -sound none 2>/dev/null |
        sed -nE 's/Average speed: ([0-9.]+)%.*/\1/p')
    r=$(echo "scale=1; $r / 100" | bc)
    best=$(echo "if ($r > $best) $r else $best" | bc)
  done
  echo "$best"
}

mame=""
command -v mame >/dev/null 2>&1 && mame=mame
[[ -z $mame && -x /usr/games/mame ]] && PATH=$PATH:/usr/games && mame=mame

printf '%-12s %10s %10s %10s %10s\n' ROM morva varnoss pmemu MAME
for rom in tight_loop.bin busy_screen.bin; do
  m=$(best_rom_bench morva "$rom")
  v=$(best_rom_bench varnoss "$rom")
  p=$(best_rom_bench pmemu "$rom")
  x="-"
  [[ -n $mame ]] && x=$(best_mame "$rom")
  printf '%-12s %10s %10s %10s %10s   (times real time)\n' "${rom%.bin}" "$m" "$v" "$p" "$x"
done
