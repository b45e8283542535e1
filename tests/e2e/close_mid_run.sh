#!/usr/bin/env bash
# Closing the window in the middle of a run takes the converter workers with the program: none is
# still running once the program has ended, and no temporary icon is left in the output folder.
set -euo pipefail
source "$(dirname "$0")/session.bash"

out="$work/out"
mkdir -p "$out" "$work/pictures"
convert -size 4000x3000 gradient:teal-navy "$work/pictures/p1.jpg"
# Enough of them that the run is still going when the window is closed.
for k in $(seq 2 60); do cp "$work/pictures/p1.jpg" "$work/pictures/p$k.jpg"; done
printf '[Brindlewick]\nText1=%s/\nIcon%%20Size=7\nOption8=True\nOption9=False\n' "$out" \
  >"$XDG_CONFIG_HOME/Marrowfen.conf"
start_program "$program" "$work"/pictures/p*.jpg

alive() { # pid: running, not a zombie
  # One read of the state: the shell may reap the program between a check and a read.
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || true
  [ -n "$state" ] && [ "$state" != Z ]
}

# The named pictures go into the list on the window's first turn.
sleep 1
click_in "$main" $START
workers=""
for _ in $(seq 200); do
  workers=$(pgrep -P "$program_pid" || true)
  [ -n "$workers" ] && break
  sleep 0.1
done
[ -n "$workers" ] || fail "no worker started"

wmctrl -c Brindlewick
for _ in $(seq 200); do
  alive "$program_pid" || break
  sleep 0.1
done
if alive "$program_pid"; then
  kill "$program_pid" 2>/dev/null || true
  fail "the program did not end when its window was closed (had the run ended already?)"
fi
wait "$program_pid" || true
for w in $workers; do
  if alive "$w"; then fail "worker $w outlived the program"; fi
done
left=$(find "$out" -name '.*' -type f)
[ -z "$left" ] || fail "temporary files left: $left"
echo "1 passed, 0 failed"
