# Sourced by the bash scripts that drive the real programs' windows (and by
# bench/idle_cost.sh). A window test starts with
#   source "$(dirname "$0")/../../scripts/testlib/xvfb.sh"
#   own_xvfb "$@"
# which starts an Xvfb of its own for the script (exit 77, skipped, when Xvfb
# or xdotool is missing) and calls scratch_folder. Each server picks a free
# display number itself, so any number of window tests can run at once.
# The program under test goes in $pid; its output, sent to $work/out.txt, is
# shown by fail. $testlib is this folder (its ppm.py reads screenshots).
testlib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Sets $work to a new scratch folder and $pid to empty; on exit $pid (the
# program, once started), $wm (a window manager, once started) and $xvfb
# (the X server, once started) are killed and $work removed.
scratch_folder() {
  work=$(mktemp -d)
  pid=""
  wm=""
  trap scratch_cleanup EXIT
}
scratch_cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
  if [ -n "${xvfb:-}" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}

# start_own_xvfb WIDTHxHEIGHT: starts Xvfb with a screen of that size on a display
# number the server chooses (no race with servers starting beside it) and
# exports DISPLAY once it takes clients; its id goes to $xvfb. False when the
# server does not start.
start_own_xvfb() {
  local number=""
  coproc XVFB_SERVER { exec Xvfb -displayfd 1 -screen 0 "${1}x24" -nolisten tcp -noreset 2>/dev/null; }
  xvfb=$XVFB_SERVER_PID
  read -r -t 60 number <&"${XVFB_SERVER[0]}" || true
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
  unset XAUTHORITY
}

# own_xvfb_screen WIDTHxHEIGHT TOOL...: an X server of that size for this
# script, with scratch_folder; exit 77 when Xvfb or a tool is missing.
own_xvfb_screen() {
  local size=$1 tool
  shift
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
  xvfb=""
  scratch_folder
  start_own_xvfb "$size" || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
}

own_xvfb() {
  own_xvfb_screen 1280x1024 xdotool
}

# own_xvfb_wm WIDTHxHEIGHT "$@": as own_xvfb, on a screen of that size with
# the openbox window manager running ($wm); exit 77 without openbox.
own_xvfb_wm() {
  own_xvfb_screen "$1" xdotool openbox xprop xwininfo
  openbox > /dev/null 2>&1 &
  wm=$!
  wait_wm || fail "openbox did not start"
}

# wait_wm: true once a window manager has taken the screen (up to 30 s).
wait_wm() {
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}

# frame_box ID: "x y width height" of the window with its window manager's
# frame, in screen pixels.
frame_box() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
  w=$(sed -n 's/.*Width: *//p' <<< "$info")
  h=$(sed -n 's/.*Height: *//p' <<< "$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  [ -n "$extents" ] && read -r l r t b <<< "$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# inner_size ID: "width height" of the window without a frame.
inner_size() {
  xwininfo -id "$1" | sed -n 's/^ *\(Width\|Height\): *//p' | tr '\n' ' '
}

# on_screen ID WIDTH HEIGHT: true when the window with its frame lies wholly
# on a screen of that size.
on_screen() {
  local x y w h
  read -r x y w h <<< "$(frame_box "$1")"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]
}

# transient_for ID: the window id (decimal) that the window is transient for,
# empty when none.
transient_for() {
  local id
  id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # *//p')
  [ -n "$id" ] && echo $((id))
}

# start_in_work COMMAND...: starts COMMAND in $work with its output in
# $work/out.txt; its id goes to $pid.
start_in_work() {
  (cd "$work" && exec "$@") > "$work/out.txt" 2>&1 &
  pid=$!
}

fail() {
  echo "FAIL: $*" >&2
  cat "$work/out.txt" >&2 2>/dev/null || true
  exit 1
}

# wait_window TENTHS SEARCH...: waits up to TENTHS tenths of a second for a
# visible window that `xdotool search SEARCH...` finds; prints its id, or is
# false when none came.
wait_window() {
  local tenths=$1 id
  shift
  for _ in $(seq "$tenths"); do
    id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
window_named() { wait_window "${2:-100}" --name "$1"; }  # regex [tenths, 100]

# point_into REGEX X Y: moves the pointer to X,Y in the window named REGEX,
# taking its id anew (SDL may re-create its window while opening); false when
# there is no such window or it went in between.
point_into() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
  [ -n "$id" ] && xdotool mousemove --window "$id" "$2" "$3" 2>/dev/null
}

# key_opens WINDOW KEY DIALOG: holds KEY for 0.3 s in the window named WINDOW
# (up to 10 tries) until a window named DIALOG shows; false when none did.
key_opens() {
  for _ in $(seq 10); do
    if point_into "$1" 150 150; then
      xdotool keydown "$2" && sleep 0.3 && xdotool keyup "$2"
      window_named "$3" 30 > /dev/null && return 0
    fi
  done
  return 1
}

# no_assertion WHAT: fails when the program's output holds a wx assertion
# ("file(line): assert ... failed"), each of which also shows a box that
# waits for an answer; WHAT says where the test was.
no_assertion() {
  if grep -q '): assert ' "$work/out.txt" 2>/dev/null; then fail "a wx assertion at $1"; fi
}

# True once $pid has ended, waiting up to $1 tenths of a second.
ends_within() {
  for _ in $(seq "$1"); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null
}

# quit_by_file_menu WINDOW: File > Exit by its keys (Alt+F, then X) in WINDOW
# until $pid ends; a loaded machine can drop the menu keys, so up to five
# tries. False when it still runs.
quit_by_file_menu() {
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
    xdotool key alt+f
    sleep 1
    xdotool key x
    ends_within 50 && return 0
    xdotool key Escape 2>/dev/null
  done
  return 1
}

# Collects the ended $pid: its exit status goes to $status, $pid is emptied.
reap() {
  status=0
  wait "$pid" || status=$?
  pid=""
}

# end_by_sigterm NAME: $pid must still run, end within 10 s of SIGTERM and
# exit with status 0; NAME says what it is in the messages.
end_by_sigterm() {
  kill -0 "$pid" 2>/dev/null || fail "$1 ended before SIGTERM"
  kill -TERM "$pid"
  ends_within 100 || fail "$1 did not end on SIGTERM"
  reap
  [ "$status" -eq 0 ] || fail "$1 exited with status $status"
}

# wait_until TENTHS COMMAND...: true once COMMAND succeeds, trying it every
# tenth of a second for up to TENTHS tenths; false when it never did.
wait_until() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# inner_box ID: "x y width height" of the window without a frame, in screen
# pixels.
inner_box() {
  xwininfo -id "$1" | sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' ' |
    sed 's/ $//'
}

# sized_window PID WIDTH HEIGHT: prints the id of a visible window of the
# process whose inside has that size; false when it has none.
sized_window() {
  xdotool search --onlyvisible --pid "$1" getwindowgeometry %@ 2>/dev/null |
    awk -v size="$2x$3" '$1 == "Window" { id = $2 } $1 == "Geometry:" && $2 == size { print id; found = 1; exit }
                         END { exit !found }'
}

# splash_gone PID WIDTH HEIGHT: waits (up to 30 s) until the program's
# splash, its window of that size, has shown and gone. Call it once the main
# window shows, with which the splash shows; one not seen within 3 s went
# before it was looked for.
splash_gone() {
  for _ in $(seq 30); do sized_window "$@" > /dev/null && break; sleep 0.1; done
  for _ in $(seq 300); do sized_window "$@" > /dev/null || return 0; sleep 0.1; done
  return 1
}

# title_unmarked PID: waits (up to 60 s) until no window of the process has
# a title ending in " *", the mark of a changed document (a save ended).
title_unmarked() {
  for _ in $(seq 600); do
    xdotool search --all --onlyvisible --pid "$1" --name ' \*$' > /dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# title_marked PID: waits (up to 10 s) until a window of the process has a
# title ending in " *" (an edit has reached the document); false when none.
title_marked() {
  for _ in $(seq 100); do
    xdotool search --all --onlyvisible --pid "$1" --name ' \*$' > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# testlib_python ARG...: runs Python, the interpreter itself (found once; a
# version manager's wrapper in front of it costs half a second a start).
testlib_python() {
  [ -n "${testlib_interpreter:-}" ] ||
    testlib_interpreter=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || echo python3)
  "$testlib_interpreter" "$@"
}

# screen_hash: a hash of the screen's pixels, for screen_settles.
screen_hash() { testlib_python "$testlib/xshot.py" hash; }

# screen_settles [BEFORE]: waits (up to 10 s) until the screen has changed
# from the screen_hash BEFORE, when given, and then holds still for 0.3 s;
# false on time-out.
screen_settles() { testlib_python "$testlib/xshot.py" settle "$@"; }
