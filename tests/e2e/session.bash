# Shared by the end-to-end scripts: a real X session (Xvfb with a window manager), the program in
# it with a settings folder of its own, and a few ways of looking at and driving its windows.
# Source it with the program's path as $1; it re-runs the calling script inside Xvfb.

program=$1
# The search for a free display starts at a random number: the display the previous script's
# server had is often still going away, and a client could reach that dying server.
if [ -z "${INSIDE_XVFB:-}" ]; then
  INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

# Set SHOTS=<folder> to keep screenshots of the states a script passes through.
shot() { if [ -n "${SHOTS:-}" ]; then import -window root "$SHOTS/$1.png"; fi; }
fail() { echo "FAILED: $*"; shot failure; exit 1; }

wait_for_window() { # title pattern [count wanted]; prints the window ids
  local ids
  for _ in $(seq 150); do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
    if [ "$(printf '%s\n' "$ids" | grep -c .)" -ge "${2:-1}" ]; then
      printf '%s\n' "$ids"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# The designed coordinates are the client area's: the window's lowest 503 pixels, below the menu
# bar.
client_top() { # window
  echo $(($(xwininfo -id "$1" | awk '/Height:/{print $2}') - 503))
}
click_in() { # window x y, inside the client area
  xdotool mousemove --window "$1" "$2" "$(($3 + $(client_top "$1")))" click 1
}

wait_gone() { # window id: waits until it is no longer shown
  for _ in $(seq 150); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  return 1
}

# Starts openbox and waits until it manages the display. An openbox that ends before then (it
# could not open the display) is started again, twice at most; its messages are kept for the
# failure.
start_window_manager() {
  local wm
  for _ in 1 2 3; do
    openbox >>"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    for _ in $(seq 300); do
      wmctrl -m >/dev/null 2>&1 && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
  done
  cat "$work/openbox.log"
  return 1
}

start_program() { # [command...], the program by default; sets $main to the main window's id
  [ $# -gt 0 ] || set -- "$program"
  start_window_manager || fail "the window manager did not start"
  "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=$(wait_for_window '^Brindlewick$' | head -n1) || fail "the window did not appear"
}

# Waits for a message box over the main window (it carries the same title) and prints its id.
wait_for_box() {
  local ids
  ids=$(wait_for_window '^Brindlewick$' 2) || return 1
  printf '%s\n' "$ids" | grep -v "^$main\$" | head -n1
}

start_and_confirm_done() { # shot name: Start Converting, then the final message is shown and closed
  local box
  click_in "$main" $START
  box=$(wait_for_box) || fail "no final message"
  shot "$1"
  xdotool windowactivate --sync "$box" key Return
}

close_program() {
  wmctrl -c Brindlewick
  for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the program did not end when its window closed"
}

# Centres of the buttons, in the window's client coordinates.
ADD_FILES="136 196"
LOAD_SAMPLES="400 230"
START="268 446"
