#!/usr/bin/env bash
# Installs morva or varnoss in a folder it cannot write (a read-only tmpfs, or
# a folder without write permission when not run as root), runs it with a
# small ROM under SDL's offscreen driver and ends it with SIGTERM: it must end
# with status 0 and leave its state in the user's state folder
# ($XDG_STATE_HOME/NAME, else ~/.local/state/NAME; morva's in a bin/ there),
# which the next start resumes.
# Usage: read_only_install.sh morva|varnoss path/to/program
# Exits 77 (skipped) where a read-only folder cannot be made.
set -euo pipefail
name=$1 program=$2
work=$(mktemp -d)
install=$work/install
mounted=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "$mounted" ] && umount -l "$install" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
pid=""
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

fail() { echo "FAIL: $*" >&2; cat "$work/out.txt" >&2 2>/dev/null || true; exit 1; }
. "$(dirname "$0")/../../scripts/testlib/signals.sh"

mkdir "$install"
if [ "$(id -u)" -eq 0 ]; then
  mount -t tmpfs -o size=256m tmpfs "$install" 2>/dev/null || { echo "no tmpfs can be mounted: skipped"; exit 77; }
  mounted=1
  cp "$program" "$install/$name"
  mount -o remount,ro "$install" || fail "cannot make the tmpfs read-only"
else
  cp "$program" "$install/$name"
  chmod a-w "$install"
fi
touch "$install/probe" 2>/dev/null && fail "the install folder can be written"

# LODI,R0 $2A / STRA,R0 $18D0 / LODA,R0 $18D1 / ADDI,R0 1 / STRA,R0 $18D1 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x0C\x18\xD1\x84\x01\xCC\x18\xD1\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"

run_for() {  # seconds, arguments...
  local seconds=$1; shift
  (cd "$work" && exec "$install/$name" "$@") > "$work/out.txt" 2>&1 &
  pid=$!
  catches_signal "$pid" || true  # started: from here it runs for the seconds given
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || fail "$name ended before SIGTERM"
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$name did not end on SIGTERM"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$name exited with status $status"
}

byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

# The snapshot of the counting game, in the given state folder.
check_state() {  # folder, what
  local sna
  if [ "$name" = morva ]; then
    sna=$1/bin/savestate.sna
    [ -f "$1/bin/cfg.txt" ] || fail "$2: no $1/bin/cfg.txt"
    [ -f "$sna" ] || fail "$2: no $sna"
    cmp -s -i 57:0 -n 4096 "$sna" "$work/game.bin" || fail "$2: the snapshot holds no game"
    [ "$(byte_at "$sna" $((4157 + 0xD0)))" -eq 42 ] || fail "$2: the game did not run"
  else
    sna=$1/savestate.sna
    [ -f "$sna" ] || fail "$2: no $sna"
    [ "$(byte_at "$sna" 49)" -eq 4 ] || fail "$2: the snapshot holds no game"
    [ "$(byte_at "$sna" $((49 + 0x18D0)))" -eq 42 ] || fail "$2: the game did not run"
  fi
}

export XDG_STATE_HOME=$work/state
run_for 2 game.bin
check_state "$work/state/$name" "first run"
# Resumed: without the game named, the second run saves it again.
run_for 2
check_state "$work/state/$name" "second run"

# Without $XDG_STATE_HOME: ~/.local/state.
unset XDG_STATE_HOME
export HOME=$work/home
run_for 2 game.bin
check_state "$work/home/.local/state/$name" "run without XDG_STATE_HOME"
[ -z "$(ls -A "$install" | grep -v "^$name\$")" ] || fail "files beside the program: $(ls -A "$install")"
echo "$name kept its state in the user's state folder"
