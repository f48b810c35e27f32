#!/usr/bin/env bash
# Draws the default station logo, player/resources/seed/mylogo/def.jpg: a
# slate badge with a mast and two pairs of waves, drawn at 4x and scaled down
# to 80x80. The waves are cut from rings because ImageMagick 6 fills thick
# stroked arcs.
set -euo pipefail
out=${1:-"$(dirname "$0")/../../player/resources/seed/mylogo/def.jpg"}
light='#F4F6F8'
badge='#3D4B5C'
convert -size 320x320 xc:'#ECEFF3' -draw "
fill '$badge' roundrectangle 20,20 299,299 64,64
fill '$light' circle 160,166 160,261
fill '$badge' circle 160,166 160,247
fill '$light' circle 160,166 160,223
fill '$badge' circle 160,166 160,209
fill '$badge' polygon 160,166 250,58.8 70,58.8
fill '$badge' polygon 160,166 250,273.2 70,273.2
fill '$light' roundrectangle 153,166 167,256 6,6
circle 160,166 160,186
roundrectangle 124,248 196,263 7,7
" -filter Lanczos -resize 80x80 -strip -quality 92 -sampling-factor 4:4:4 "jpeg:$out"
