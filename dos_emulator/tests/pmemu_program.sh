#!/bin/sh
# pmemu itself on a small ROM under SDL's offscreen driver: it opens in its
# monitor; SIGTERM reaches SDL as a request to close the window, which must
# end the program as Esc does: the banner on standard output and status 0.
exe="$1"
. "$(dirname "$0")/../../scripts/testlib/signals.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf '\300\033\175' > game.bin   # NOP; BCTR,UN back to it
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$exe" game.bin > out.txt 2> err.txt &
pid=$!
catches_signal $pid || true  # started: from here it runs for 2 s
sleep 2
kill -0 $pid 2>/dev/null || { echo "pmemu ended before the window was closed"; cat err.txt; exit 1; }
kill -TERM $pid
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -9 $pid; echo "still running after the window was closed"; exit 1; }
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat err.txt; exit 1; }
printf 'Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n' | cmp -s - out.txt ||
  { echo "output:"; od -c out.txt | head; exit 1; }
echo "pmemu ended with its banner when the window was closed"
