#!/bin/sh
# Every pelto command that the README shows runs as shown on the suite's own
# console ROM (the examples' game.bin, compiled by pellandro): status 0, no
# error or warning, and a listing or source that starts with the code at $0000.
# Arguments: README.md, the pelto program, game.bin.
readme=$1 pelto=$(readlink -f "$2") rom=$3
[ -f "$rom" ] || { echo "FAIL: $rom is missing (built by the example_roms target)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$pelto" "$work/bin/pelto"
grep -o '`pelto [^`]*`' "$readme" | tr -d '`' | sort -u > "$work/commands"
[ -s "$work/commands" ] || { echo "FAIL: no pelto command in the README"; exit 1; }
while read -r command; do
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$rom" "$work/run/game.bin"
  (cd "$work/run" && PATH="$work/bin:$PATH" sh -c "$command") < /dev/null > "$work/out" 2>&1 ||
    { echo "FAIL: $command"; cat "$work/out"; exit 1; }
  if grep -q -e 'ERROR' -e 'WARNING' "$work/out"; then
    echo "FAIL: $command"; cat "$work/out"; exit 1
  fi
  case " $command " in
    *" -a"*) written=game.asm ;;
    *) written=game.lst ;;
  esac
  [ -f "$work/run/$written" ] || { echo "FAIL: $command wrote no $written"; exit 1; }
  grep -q "$(printf '\torg\t\\$0000')" "$work/run/$written" ||
    { echo "FAIL: $command: $written does not start at \$0000"; head -20 "$work/run/$written"; exit 1; }
  if [ "$written" = game.lst ]; then
    grep -q '^0000 : ' "$work/run/game.lst" || { echo "FAIL: $command: nothing at \$0000"; exit 1; }
  fi
  echo "ok: $command"
done < "$work/commands"
