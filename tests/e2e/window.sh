#!/usr/bin/env bash
# Starts the real program under Xvfb with a fresh settings folder and checks that its window
# appears 536 wide, with a menu bar above the 503 pixels of the client area, and that start-up
# stored the output folder.
set -euo pipefail
program=$1
# A random first display, as in session.bash: the last script's server may still be going away.
if [ -z "${INSIDE_XVFB:-}" ]; then
  INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
unset QT_QPA_PLATFORM
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

id=
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --name '^Brindlewick$' 2>/dev/null | head -n1 || true)
  [ -n "$id" ] && break
  sleep 0.2
done
[ -n "$id" ] || { echo "the window did not appear"; exit 1; }
size=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
echo "window size: $size"
width=${size%x*}
menu=$((${size#*x} - 503))
[ "$width" = 536 ] && [ "$menu" -ge 16 ] && [ "$menu" -le 48 ] ||
  { echo "expected 536 x 503 below a menu bar"; exit 1; }
grep -q '^Text1=' "$XDG_CONFIG_HOME/Marrowfen.conf" || { echo "Text1 was not stored"; exit 1; }
echo "1 passed, 0 failed"
