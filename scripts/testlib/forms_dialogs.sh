# Sourced by the window tests of the two asset makers after xvfb.sh: boxes
# answered and File menu items picked in a forms window, and every dialog of
# pixaloon or glyphora opened once, failing on any wx assertion (and on a
# mnemonic that misses its control, see walker_setup):
#   every_forms_dialog PROGRAM MAIN_TITLE LOAD SAVE CREATE EXIT
# LOAD, SAVE, CREATE and EXIT are the places of Load Project, Save Project,
# the Create command and Exit in the File menu (1 = New Project). The menu
# helpers take the main window's place from $X and $Y (as
# `xdotool getwindowgeometry --shell` sets them).

# With MNEMONIC_WALKER set (the path of scripts/testlib/mnemonic_walker.c
# built), the walker goes into the program and presses every mnemonic of
# every dialog; the run fails on one that misses its control and on any
# toolkit warning.
walker_setup() {
  [ -n "${MNEMONIC_WALKER:-}" ] || return 0
  export GTK_MODULES=$MNEMONIC_WALKER MNEMONIC_REPORT=$work/mnemonics.txt
}
# Waits until the walker has nothing left to walk in the dialogs shown.
walker_idle() {
  [ -n "${MNEMONIC_WALKER:-}" ] || return 0
  : > "$MNEMONIC_REPORT.ask"
  for _ in $(seq 1200); do [ -e "$MNEMONIC_REPORT.ask" ] || return 0; sleep 0.1; done
  fail "the mnemonic walker does not answer"
}
# walker_check TEXT...: each mnemonic text was tried, and none failed.
walker_check() {
  [ -n "${MNEMONIC_WALKER:-}" ] || return 0
  local text
  for text in "$@"; do
    grep -qF "|$text|" "$MNEMONIC_REPORT" || fail "the mnemonic $text was not tried"
  done
  ! grep '^FAIL' "$MNEMONIC_REPORT" || fail "mnemonics that miss their control"
  ! grep -E 'Gtk-WARNING|Gtk-CRITICAL' "$work/out.txt" || fail "toolkit warnings"
}

# box_answers TITLE KEY: the window named TITLE shows (no assertion before
# it), takes KEY and goes.
box_answers() {
  local w
  w=$(window_named "$1" 100) || fail "no window $1"
  no_assertion "$1"
  walker_idle
  for _ in $(seq 10); do
    xdotool windowfocus "$w" 2>/dev/null || true
    sleep 0.3
    xdotool key "$2"
    sleep 0.4
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
  done
  fail "$1 stays open"
}

# file_menu KEY...: opens the File menu and presses the keys.
file_menu() {
  xdotool mousemove $((X + 15)) $((Y + 10)) click 1
  sleep 0.5
  xdotool key --delay 100 "$@"
}

# file_item N TITLE: File menu item N (Down N times), tried until TITLE shows.
file_item() {
  for _ in 1 2 3; do
    file_menu $(printf 'Down %.0s' $(seq "$1")) Return
    window_named "$2" 50 > /dev/null && return 0
    xdotool key Escape
  done
  fail "File menu item $1 showed no $2"
}

every_forms_dialog() {
  local main
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  walker_setup
  start_in_work "$(realpath "$1")"
  box_answers '^Welcome$' Return
  main=$(window_named "$2" 100) || fail "no main window $2"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  sleep 0.5
  file_item 1 '^New Project Creation$'
  box_answers '^New Project Creation$' Escape
  # A cancelled file dialog is a file error.
  file_item "$3" '^Open$'
  box_answers '^Open$' Escape
  box_answers '^File Error$' Return
  file_item "$4" '^Save As$'
  box_answers '^Save As$' Escape
  box_answers '^File Error$' Return
  file_item "$5" '^Project error$'
  box_answers '^Project error$' Return
  file_menu $(printf 'Down %.0s' $(seq "$6")) Return
  ends_within 100 || fail "still running after Exit"
  reap
  no_assertion "the end"
  [ "$status" -eq 0 ] || fail "exit status $status"
  walker_check "_Name:"
}
