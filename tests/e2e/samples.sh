#!/usr/bin/env bash
# A first start: "Load Sample/Example Files", decline to open the folder, "Start Converting";
# every shipped sample becomes an icon in the chosen folder.
set -euo pipefail
source "$(dirname "$0")/session.bash"

out="$work/sample icons"
mkdir -p "$out"
printf '[Brindlewick]\nText1=%s/\n' "$out" >"$XDG_CONFIG_HOME/Marrowfen.conf"
start_program

click_in "$main" $LOAD_SAMPLES
question=$(wait_for_box) || fail "no question about the Samples folder"
shot samples-question
xdotool windowactivate --sync "$question" key Escape
wait_gone "$question" || fail "the question stayed open"

start_and_confirm_done samples-done
close_program

samples=$(dirname "$(readlink -f "$program")")/Samples
count=0
for picture in "$samples"/*; do
  name=$(basename "${picture%.*}")
  icotool -l "$out/$name.ico" >/dev/null 2>&1 || fail "no icon for $picture"
  count=$((count + 1))
done
[ "$count" -ge 5 ] || fail "only $count samples"
echo "1 passed, 0 failed"
