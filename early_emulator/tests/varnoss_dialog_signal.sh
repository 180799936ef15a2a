#!/usr/bin/env bash
# Runs the real varnoss under Xvfb and sends SIGTERM while one of its dialogs
# is open: the message box of an .asm file that assembles to nothing (given on
# the command line), then the open dialog (F10 held in the running window).
# Each time the program must end with status 0 and write savestate.sna, as at
# any other time. Usage: varnoss_dialog_signal.sh path/to/varnoss
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
program=$1

source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
own_xvfb "$@"
export SDL_AUDIODRIVER=dummy

cp "$program" "$work/varnoss"
printf '; nothing to assemble\n' > "$work/empty.asm"
# LODI,R0 $5A; STRA,R0 $1800; BCTA,UN $0005
printf '\x04\x5a\xcc\x18\x00\x1f\x00\x05' > "$work/count.bin"
sna=$work/savestate.sna

closed_by_sigterm() {  # what is open
  end_by_sigterm "varnoss with the $1 open"
  [ "$(stat -c %s "$sna" 2>/dev/null || echo 0)" -eq 8241 ] || fail "no savestate.sna ($1)"
}

# The message box comes before the window opens.
SDL_VIDEODRIVER=offscreen start_in_work ./varnoss empty.asm
window_named '^varnoss$' > /dev/null || fail "no message box"
closed_by_sigterm "message box"

# The open dialog from the running game's window.
rm -f "$sna"
unset SDL_VIDEODRIVER
start_in_work ./varnoss count.bin
window_named '^Varnoss - ' > /dev/null || fail "no varnoss window"
sleep 1
key_opens '^Varnoss - ' F10 '^Select file to read$' || fail "F10 opened no dialog"
closed_by_sigterm "open dialog"
[ "$(od -An -tu1 -j $((49 + 0x1800)) -N1 "$sna" | tr -d ' ')" = 90 ] || fail "the game's state was not saved"
echo "varnoss ended on SIGTERM with a message box and with the open dialog open, and saved its state"
