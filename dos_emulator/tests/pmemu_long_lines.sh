#!/bin/bash
# pmemu with a 2001.Ini whose scanlines are longer than any can use: the value
# is taken as the most a line takes and named on standard error, frames run
# (the game picture replaces the monitor's), and Escape, F10 and a closed
# window are each honoured at once. Argument: the pmemu program.
set -u
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"
exe=$1
unset SDL_VIDEODRIVER   # a window on the test's own X display
# A loop whose stores keep each of its iterations: ADDI,R0 1; STRA,R0 $1800; BCTR,UN $0000
printf '\204\001\314\030\000\033\171' > "$work/game.bin"
printf 'CYCLESPERSCANLINE=$7FFFFFFF\r\n' > "$work/2001.Ini"

shot() { import -window "$1" png:- 2>/dev/null | md5sum; }
hold() { point_into '^pmemu' 100 100 && xdotool keydown "$1" && sleep 0.3 && xdotool keyup "$1"; }

for way in Escape F10 close; do
  SDL_AUDIODRIVER=dummy start_in_work "$exe" game.bin
  id=$(window_named '^pmemu' 100) || fail "$way: no pmemu window"
  sleep 1
  monitor=$(shot "$id")
  hold F9 || fail "$way: no window to leave the monitor in"
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || fail "$way: pmemu ended on its own"
  game=$(shot "$id")
  [ "$game" != "$monitor" ] || fail "$way: no frame was drawn after the monitor was left"
  case $way in
    Escape) hold Escape ;;
    F10)
      hold F10
      sleep 1
      kill -0 "$pid" 2>/dev/null || fail "F10 ended the program"
      [ "$(shot "$id")" != "$game" ] || fail "F10 did not bring the monitor back"
      hold F9
      sleep 0.5
      hold Escape ;;
    close) kill -TERM "$pid" ;;
  esac
  ends_within 50 || fail "$way: still running 5 seconds later"
  reap
  [ "$status" -eq 0 ] || fail "$way: exit status $status"
  grep -q 'CYCLESPERSCANLINE=\$7FFFFFFF is too large; CYCLESPERSCANLINE=65535 is used' "$work/out.txt" ||
    fail "$way: the log does not name the setting"
  echo "ok: $way"
done
