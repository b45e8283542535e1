#!/usr/bin/env bash
# The window under a dark desktop palette (built by a launcher that sets one before the same
# window the program builds): every text of the white client area and of the menus is dark on
# light; the Icon menu opens by its mnemonic, a choice made there is stored at once, and Ctrl+Q
# ends the program.
set -euo pipefail
source "$(dirname "$0")/session.bash"

launcher=${BRINDLEWICK_TEST_HELPERS:-}/dark_palette_window
[ -x "$launcher" ] || fail "no launcher at $launcher"
printf '[Brindlewick]\nText1=%s/\n' "$work" >"$XDG_CONFIG_HOME/Marrowfen.conf"
start_program "$launcher" "$(dirname "$(readlink -f "$program")")"
top=$(client_top "$main")

# "dark on light": the darkest pixel of a region is text-dark and most of it is light.
readable() { # picture geometry
  local min mean
  read -r min mean < <(convert "$1" -crop "$2" +repage -colorspace Gray \
    -format '%[fx:minima] %[fx:mean]\n' info:)
  awk -v min="$min" -v mean="$mean" 'BEGIN { exit !(min < 0.3 && mean > 0.75) }'
}

# Regions in the client area's coordinates: the two group titles, "16", "72", both save
# options, "Start Converting".
regions=("90x14+12+304" "250x14+12+249" "18x17+42+269" "18x17+242+269" "200x17+44+324"
  "220x17+44+398" "200x20+160+437")
picture=$work/window.png
all_readable() {
  import -window "$main" "$picture"
  readable "$picture" "536x$((top - 2))+0+1" || return 1 # the menu bar
  for region in "${regions[@]}"; do
    local size=${region%%+*} at=${region#*+}
    readable "$picture" "$size+${at%%+*}+$((${at#*+} + top))" || return 1
  done
}
wait_until() { # command...: true once it succeeds within 10 s
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
wait_until all_readable || fail "a text of the window is not dark on light"
shot dark-palette

xdotool windowactivate --sync "$main" key alt+i
find_menu() { # a menu is a window of ours besides the main one (and has no title of its own)
  menu=$(xdotool search --onlyvisible --class '^Brindlewick$' 2>/dev/null | grep -vx "$main" |
    head -n1 || true)
  [ -n "$menu" ]
}
wait_until find_menu || fail "no Icon menu"
menu_readable() { # the lower half: "Square icons", not the highlighted first item
  import -window "$menu" "$work/menu.png"
  readable "$work/menu.png" "$(xwininfo -id "$menu" |
    awk '/Width:/{w=$2} /Height:/{h=$2} END{print w-4 "x" int(h/2)-4 "+2+" int(h/2)+1}')"
}
wait_until menu_readable || fail "the Icon menu is not dark on light"
shot menu-open
xdotool key q # "S&quare icons"
conf=$XDG_CONFIG_HOME/Marrowfen.conf
wait_until grep -qxF 'Square%20Icons=True' "$conf" ||
  fail "the choice was not stored: $(cat "$conf")"
grep -q '^Several%20Sizes=' "$conf" && fail "a choice nobody made was stored"

xdotool windowactivate --sync "$main" key ctrl+q
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_until ended || fail "Ctrl+Q did not end the program"
echo "1 passed, 0 failed"
