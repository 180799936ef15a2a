# Sourced (no arguments) by the bash window tests, after their arguments are
# read. Reruns the calling script with the same arguments under its own Xvfb
# (exit 77, skipped, when xvfb-run or xdotool is missing); inside it, gives
# the script a scratch folder $work and a trap that, on exit, kills $pid (the
# program under test, once started) and removes $work.

if [ -z "${SUITE_XVFB_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || {
    echo "xvfb-run or xdotool missing: skipped"; exit 77; }
  export SUITE_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
