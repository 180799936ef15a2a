# Sourced (by sh or bash) by the tests that run a program for a while and end
# it with a signal:
#   . "$(dirname "$0")/../../scripts/testlib/signals.sh"

# catches_signal PID [NUMBER]: waits (up to 60 s) until the process has set
# up its handler of the signal (15, SIGTERM, by default): from then on the
# signal ends it the program's own way, however slowly it started. False when
# the process ended first or never did.
catches_signal() {
  _bit=$(( 1 << (${2:-15} - 1) ))
  _tries=0
  while [ "$_tries" -lt 600 ]; do
    _mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$_mask" ] || return 1
    _low=$(printf '%s' "$_mask" | tail -c 8)  # signals 1 to 32
    [ $(( 0x$_low & _bit )) -ne 0 ] && return 0
    sleep 0.1
    _tries=$((_tries + 1))
  done
  return 1
}
