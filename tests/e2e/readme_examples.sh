#!/usr/bin/env bash
# Every command-line example in the README does what the README says, run as written in a fresh
# home folder with a holiday's pictures in it.
set -euo pipefail
program=$1
readme="$(dirname "$0")/../../README.md"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME/Pictures/Holiday" "$XDG_CONFIG_HOME"
unset DISPLAY WAYLAND_DISPLAY
convert -size 300x400 gradient:red-blue "$HOME/Pictures/Holiday/beach.jpg"
convert -size 400x300 gradient:green-white "$HOME/Pictures/Holiday/Sunset.JPG"

fail() { echo "FAILED: $*"; exit 1; }

mapfile -t examples < <(sed -n 's/^    \(brindlewick --convert [^[]*\)$/\1/p' "$readme")
[ "${#examples[@]}" -ge 2 ] || fail "no examples found in the README"

for example in "${examples[@]}"; do
  echo "$ $example"
  # As a shell would run it: the tilde expanded, the program the one built.
  eval "\"$program\" ${example#brindlewick }" >"$work/out" 2>"$work/err" ||
    fail "exit status $? for: $example ($(cat "$work/err"))"
  [ "$(grep -c '^converted ' "$work/out")" -eq 2 ] || fail "not two pictures converted: $(cat "$work/out")"
  grep -q '^2 converted$' "$work/err" || fail "no summary: $(cat "$work/err")"
done

# The first puts 48-pixel icons into a folder it creates, the second square icons with every
# size up to 64 beside the pictures.
icotool -l "$HOME/Icons/beach.ico" | grep -q -- '--width=36 --height=48' || fail "beach.ico in ~/Icons"
icotool -l "$HOME/Icons/Sunset.ico" | grep -q -- '--width=48 --height=36' || fail "Sunset.ico in ~/Icons"
sizes=$(icotool -l "$HOME/Pictures/Holiday/beach.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 20x20 24x24 32x32 40x40 48x48 64x64 " ] || fail "beside: sizes $sizes"
echo "${#examples[@]} passed, 0 failed"
