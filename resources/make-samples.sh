#!/usr/bin/env bash
# Draws the sample pictures that ship in Samples/ with ImageMagick: one square, one landscape,
# one portrait, one tiny and one photo-sized picture, all made here. Run again only to change
# them; the results are committed.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p Samples
rm -f Samples/*.jpg

# A sunset over hills, landscape.
convert -size 800x450 gradient:'#ffcf6b-#e8553d' \
  -fill '#f9f2a8' -draw 'circle 560,300 560,240' \
  -fill '#3a5f3a' -draw 'path "M 0,330 Q 200,250 400,330 T 800,320 L 800,450 L 0,450 Z"' \
  -fill '#25402a' -draw 'path "M 0,390 Q 250,330 500,400 T 800,380 L 800,450 L 0,450 Z"' \
  -quality 85 Samples/Sunset.jpg

# A flower, square.
convert -size 512x512 radial-gradient:'#e9f7ff-#7fb8e6' \
  -fill '#4f9a45' -draw 'rectangle 250,256 262,512' \
  -fill '#ff6f91' -draw 'circle 256,156 256,86' -draw 'circle 186,226 186,156' \
  -draw 'circle 326,226 326,156' -draw 'circle 256,296 256,226' \
  -fill '#ffd23f' -draw 'circle 256,226 256,186' \
  -quality 85 Samples/Flower.jpg

# A lighthouse, portrait.
convert -size 450x800 gradient:'#9fd3ff-#2c6fb7' \
  -fill '#1f4e79' -draw 'rectangle 0,640 450,800' \
  -fill '#f4f1ea' -draw 'polygon 180,640 270,640 250,260 200,260' \
  -fill '#d64545' -draw 'polygon 186,520 264,520 259,440 191,440' \
  -draw 'polygon 195,360 255,360 252,300 198,300' \
  -fill '#333333' -draw 'rectangle 195,220 255,260' \
  -fill '#ffe680' -draw 'circle 225,240 225,228' \
  -quality 85 Samples/Lighthouse.jpg

# A tiny pixel-art heart.
convert -size 16x12 xc:white -fill '#d81b60' \
  -draw 'polygon 8,11 1,4 2,1 5,1 8,4 11,1 14,1 15,4' \
  -quality 90 Samples/Tiny-Heart.jpg

# A photo-sized mountain view, 3600 x 2400.
convert -size 3600x2400 gradient:'#bfe3ff-#5a8fc8' \
  -fill '#ffffff' -draw 'circle 2900,500 2900,380' \
  -fill '#6f7f91' -draw 'polygon 0,1900 900,700 1500,1400 2200,500 3100,1500 3600,1100 3600,2400 0,2400' \
  -fill '#f5f7fa' -draw 'polygon 900,700 760,870 1040,880' -draw 'polygon 2200,500 2030,720 2390,720' \
  -fill '#2f5d34' -draw 'path "M 0,2000 Q 900,1700 1800,2000 T 3600,1950 L 3600,2400 L 0,2400 Z"' \
  -attenuate 0.4 +noise Gaussian -quality 82 Samples/Mountains.jpg

ls -l Samples
