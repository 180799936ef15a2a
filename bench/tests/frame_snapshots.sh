#!/usr/bin/env bash
# Runs every ROM on each emulator for a fixed number of frames and compares
# the state hash with the recorded one. Usage:
#   frame_snapshots.sh FRAME_SNAPSHOT GOLDEN ROM...
# Golden lines: EMULATOR ROM_FILE_NAME FRAMES HASH. UPDATE_GOLDEN=1 writes
# the file anew from this run instead of comparing.
set -euo pipefail
tool=$1
golden=$2
shift 2
frames=150

declare -A want=()
if [[ -f $golden ]]; then
  while read -r emulator rom count hash; do
    [[ -z ${emulator:-} || $emulator == \#* ]] && continue
    want["$emulator $rom $count"]=$hash
  done <"$golden"
fi

lines=()
failed=0
for rom in "$@"; do
  name=$(basename "$rom")
  for emulator in morva varnoss pmemu; do
    got=$("$tool" --emulator "$emulator" "$rom" "$frames")
    key="$emulator $name $frames"
    lines+=("$key $got")
    if [[ -z ${UPDATE_GOLDEN:-} ]]; then
      if [[ -z ${want[$key]:-} ]]; then
        echo "no recorded hash for $key (got $got)"
        failed=1
      elif [[ ${want[$key]} != "$got" ]]; then
        echo "$key: hash $got, recorded ${want[$key]}"
        failed=1
      fi
    fi
  done
done

if [[ -n ${UPDATE_GOLDEN:-} ]]; then
  tmp=$(mktemp "$golden.XXXXXX")
  {
    echo "# emulator, ROM, frames, hash of memory, registers and picture (bench/frame_snapshot)"
    printf '%s\n' "${lines[@]}"
  } >"$tmp"
  mv "$tmp" "$golden"
  echo "wrote ${#lines[@]} hashes to $golden"
  exit 0
fi
[[ $failed == 0 ]] && echo "${#lines[@]} snapshots as recorded"
exit $failed
