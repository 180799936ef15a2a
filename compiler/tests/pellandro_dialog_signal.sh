#!/usr/bin/env bash
# Runs the real pellandro under Xvfb and ends it with SIGINT (Ctrl+C) or
# SIGTERM while its message box or its open dialog is up: the box closes as
# cancelled, the program ends with status 1 and writes no image.
# Usage: pellandro_dialog_signal.sh path/to/pellandro
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
pellandro=$(readlink -f "$1")

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"

printf 'a=5\nnosuchcommand\n' > "$work/bad.txt"

ended_by() {  # signal, what is up
  kill -0 "$pid" 2>/dev/null || fail "pellandro ended before SIG$1 ($2)"
  kill -"$1" "$pid"
  ends_within 100 || fail "pellandro did not end on SIG$1 ($2)"
  reap
  [ "$status" -eq 1 ] || fail "pellandro exited with status $status on SIG$1 ($2)"
}

for signal in INT TERM; do
  start_in_work "$pellandro" bad.txt
  window_named '^pellandro$' > /dev/null || fail "no message box"
  ended_by "$signal" "message box"
  [ ! -e "$work/bad.bin" ] || fail "an image was written after the error"

  start_in_work "$pellandro"
  window_named '^Open$' > /dev/null || fail "no open dialog"
  ended_by "$signal" "open dialog"
done
echo "pellandro ended with status 1 on SIGINT and SIGTERM with its message box or open dialog up"
