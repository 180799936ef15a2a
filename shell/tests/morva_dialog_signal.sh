#!/usr/bin/env bash
# Runs the real morva under Xvfb and sends SIGTERM while one of its dialogs is
# open: the message box of an .asm file with an error (given on the command
# line), then the open dialog (F10 in the running game's window). Each time
# morva must end with status 0 and write bin/savestate.sna, as at any other
# time. Usage: morva_dialog_signal.sh path/to/morva
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
morva=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"
export SDL_AUDIODRIVER=dummy

cp "$morva" "$work/morva"
mkdir "$work/bin"
printf 'NOSUCHWORD\n' > "$work/bad.asm"
# LODI,R0 $2A / STRA,R0 $18D0 / BCTA,UN $0005
printf '\x04\x2A\xCC\x18\xD0\x1F\x00\x05' > "$work/game.bin"
truncate -s 4096 "$work/game.bin"
sna=$work/bin/savestate.sna

closed_by_sigterm() {  # what is open
  end_by_sigterm "morva with the $1 open"
  [ -f "$sna" ] || fail "no bin/savestate.sna ($1)"
}

# The message box comes before the window opens.
SDL_VIDEODRIVER=offscreen start_in_work ./morva bad.asm
window_named '^morva$' > /dev/null || fail "no message box"
closed_by_sigterm "message box"

# The open dialog from the running game's window.
rm -f "$sna"
unset SDL_VIDEODRIVER
start_in_work ./morva game.bin
window_named '^morva$' > /dev/null || fail "no morva window"
sleep 1
key_opens '^morva$' F10 '^Load File: Enter file name$' || fail "F10 opened no dialog"
closed_by_sigterm "open dialog"
# $18D0 lies at offset 4157 + $D0 of a 4 KB game's snapshot.
[ "$(od -An -tu1 -j $((4157 + 0xD0)) -N1 "$sna" | tr -d ' ')" = 42 ] || fail "the game's state was not saved"
echo "morva ended on SIGTERM with a message box and with the open dialog open, and saved its state"
