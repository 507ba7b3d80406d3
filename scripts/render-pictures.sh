#!/usr/bin/env bash
# The window's pictures are drawn as SVG and shipped as PNG at the sizes the
# window shows them, so that the program needs no SVG renderer (Qt's SVG
# module has no source package this build can reach for Windows). This
# renders every drawing into the PNG beside it; with --check it only says
# whether the PNGs in the tree are what the drawings give.
#   scripts/render-pictures.sh [--check] RENDERER
# RENDERER is crateview-iconrender of a Linux build (packaging/).
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then check=true; shift; fi
renderer=$1

# drawing, size, picture
pictures=()
for svg in resources/icons/list1_*.svg resources/icons/list2_*.svg resources/msgview/ab.svg; do
  pictures+=("$svg 16 ${svg%.svg}.png")
done
for svg in resources/icons/list3_*.svg resources/startup/datfile.svg; do
  pictures+=("$svg 32 ${svg%.svg}.png")
done
for size in 16 24 32 48 64 256; do
  pictures+=("resources/appicon/crateview.svg $size resources/appicon/crateview-$size.png")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work
stale=0
for picture in "${pictures[@]}"; do
  read -r svg size png <<<"$picture"
  # Text is drawn with the fonts of the machine, so only drawings without
  # text are compared.
  if $check && grep -q '<text' "$svg"; then continue; fi
  "$renderer" "$svg" "$size" "$work/picture.png"
  if $check; then
    if ! cmp -s "$work/picture.png" "$png"; then
      echo "$png is not what $svg gives at $size pixels" >&2
      stale=1
    fi
  else
    cp "$work/picture.png" "$png"
  fi
done
if [ $stale -ne 0 ]; then
  echo "Render them again: scripts/render-pictures.sh RENDERER" >&2
fi
exit $stale
