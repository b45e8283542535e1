#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick: the application icon at every size, the
# hand pointer and the list's drag pointer. Run again only to change them; the results are
# committed.
set -euo pipefail
cd "$(dirname "$0")"

# Application icon: a picture frame turning into a small icon tile.
convert -size 256x256 xc:none \
  -fill '#2d6cdf' -draw 'roundrectangle 16,40 176,200 18,18' \
  -fill '#ffffff' -draw 'roundrectangle 30,54 162,186 8,8' \
  -fill '#7cc46b' -draw 'polygon 30,186 84,112 124,160 142,138 162,166 162,186' \
  -fill '#f6c343' -draw 'circle 128,86 140,86' \
  -fill '#f28c28' -draw 'roundrectangle 150,126 240,216 14,14' \
  -fill '#ffffff' -draw 'roundrectangle 164,140 226,202 6,6' \
  -fill '#f28c28' -draw 'rectangle 176,152 214,190' \
  -stroke '#1b3f86' -strokewidth 10 -fill none -draw 'line 118,206 150,174' \
  brindlewick.png

# The same icon at the sizes desktops ask for (icons/brindlewick.svg is the same drawing by hand).
for size in 16 22 24 32 48 64 128; do
  convert brindlewick.png -filter Lanczos -resize "${size}x${size}" -strip \
    "png32:icons/brindlewick-$size.png"
done

# Hand pointer: a pointing hand, its fingertip is the hot spot.
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1 \
  -draw 'path "M 11,1 Q 14,1 14,4 L 14,12 L 23,14 Q 27,15 26,19 L 24,28 L 10,28 L 4,18 Q 3,15 6,15 L 9,18 L 9,4 Q 9,1 11,1 Z"' \
  -draw 'line 17,13 17,20' -draw 'line 20,14 20,20' -draw 'line 23,15 23,20' \
  cur:HAND-M.CUR
# A cursor file (type 2) with its hot spot at the fingertip (x 11, y 1) in bytes 10..13.
printf '\x02\x00' | dd of=HAND-M.CUR bs=1 seek=2 conv=notrunc status=none
printf '\x0b\x00\x01\x00' | dd of=HAND-M.CUR bs=1 seek=10 conv=notrunc status=none

# Drag pointer of the list: two arrows, up and down.
convert -size 32x32 xc:none -fill '#2d6cdf' -stroke white -strokewidth 1 \
  -draw 'polygon 16,1 24,11 19,11 19,21 24,21 16,31 8,21 13,21 13,11 8,11' \
  drag.ico

# The list's marks after a run, used where the desktop's icon theme has none: a green disc
# with a tick for a converted picture, a red disc with a cross for one that failed.
mkdir -p marks
convert -size 32x32 xc:none -fill '#2e9b48' -draw 'circle 16,16 16,2' \
  -stroke white -strokewidth 4 -fill none \
  -draw 'stroke-linecap round stroke-linejoin round polyline 9,16 14,22 23,10' -depth 8 \
  marks/converted.png
convert -size 32x32 xc:none -fill '#d4302b' -draw 'circle 16,16 16,2' \
  -stroke white -strokewidth 4 \
  -draw 'stroke-linecap round line 10,10 22,22 line 22,10 10,22' -depth 8 \
  marks/failed.png
