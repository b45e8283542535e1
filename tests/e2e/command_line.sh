#!/usr/bin/env bash
# "Open With": the program started with a picture and a folder lists them (the folder walked),
# and "Start Converting" turns each into an icon.
set -euo pipefail
source "$(dirname "$0")/session.bash"

pics="$work/my pictures"
out="$work/icons"
mkdir -p "$pics/holiday/day 2" "$out"
convert -size 200x150 gradient:red-blue "$pics/single.jpg"
convert -size 150x200 gradient:green-white "$pics/holiday/beach.jpg"
convert -size 100x100 gradient:black-yellow "$pics/holiday/day 2/sunset.jpg"
printf '[Brindlewick]\nText1=%s\n' "$out" >"$XDG_CONFIG_HOME/Marrowfen.conf"

start_program "$program" "$pics/single.jpg" "$pics/holiday"
shot command-line-listed

start_and_confirm_done command-line-done
close_program

for name in single beach sunset; do
  icotool -l "$out/$name.ico" >/dev/null 2>&1 || fail "no icon for $name"
done
[ "$(ls "$out" | wc -l)" -eq 3 ] || fail "unexpected icons: $(ls "$out")"
echo "1 passed, 0 failed"
