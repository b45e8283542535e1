#!/usr/bin/env bash
# A user's session: start with a settings file that names an output folder and a size, add two
# pictures by typing into the file dialog, press "Start Converting", confirm the final message
# and close the window; then read the icons back with icotool and check what the settings kept.
set -euo pipefail
source "$(dirname "$0")/session.bash"

out="$work/icons out"
mkdir -p "$out" "$work/pictures"
convert -size 120x80 gradient:red-blue "$work/pictures/sky one.jpg"
convert -size 64x64 xc:orange "$work/pictures/Sun.JPG"
printf '[Brindlewick]\nText1=%s/\nIcon%%20Size=3\nOption8=True\nOption9=False\n' "$out" \
  >"$XDG_CONFIG_HOME/Marrowfen.conf"
start_program
shot idle

click_in "$main" $ADD_FILES
dialog=$(wait_for_window '^Add File\(s\) - Hold Ctrl to select multiple files$' | head -n1) ||
  fail "no file dialog"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 20 "$work/pictures/"
xdotool key Return
xdotool type --delay 20 '"sky one.jpg" "Sun.JPG"'
shot file-dialog
xdotool key Return
wait_gone "$dialog" || fail "the file dialog stayed open"

start_and_confirm_done final-message
close_program

for name in "sky one" "Sun"; do
  icotool -l "$out/$name.ico" | grep -q -- '--width=32 ' ||
    fail "$name.ico is missing or not 32 pixels wide"
done
conf=$XDG_CONFIG_HOME/Marrowfen.conf
grep -qxF "Text1=$out/" "$conf" || fail "Text1 was not kept: $(cat "$conf")"
grep -qxF 'Icon%20Size=3' "$conf" || fail "the size was not kept: $(cat "$conf")"
echo "1 passed, 0 failed"
