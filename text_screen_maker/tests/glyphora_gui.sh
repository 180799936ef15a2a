# Sourced by glyphora's window tests after xvfb.sh: the File menu by keys and
# Save Project through its dialog, in the main window $main.

# menu KEYS: the File menu entry reached by KEYS (Down n times from the top,
# or Up from the bottom).
menu() { xdotool mousemove --window "$main" 17 8 click 1 sleep 0.5 key --delay 100 $1 sleep 0.2 key Return; }

# gone TITLE: the window named TITLE goes within 30 s.
gone() { for _ in $(seq 1 300); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; fail "$1 still open"; }

# wait_file PATH: PATH is written (not empty) within 30 s.
wait_file() { for _ in $(seq 1 300); do [ -s "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }

# save_as PATH: File > Save Project, PATH typed into the Save As dialog; the
# file is written and the dialog goes.
save_as() {
  local d
  menu "Down Down"
  d=$(window_named "^Save As$" 200) || fail "no save dialog"
  xdotool windowfocus --sync "$d" key ctrl+a type "$1"
  sleep 0.5  # let the name field settle before it takes Return
  xdotool windowfocus --sync "$d" sleep 0.2 key Return
  wait_file "$1"
  gone "^Save As$"
  sleep 0.3
}

# blanks N: N empty cells of a project row.
blanks() { printf ' ,%.0s' $(seq 1 "$1"); }
