#!/usr/bin/env bash
# Renders the game's pictures from their SVG sources into the PNGs committed beside them, then
# paints the key-colour maps from the same drawings and checks them (scripts/make-maps.py).
#
#   scripts/render-pictures.sh            render everything
#   scripts/render-pictures.sh room cup   render only these sources (maps are always redone)
#
# The build does not run this: it packs the committed PNGs, so building needs neither the
# renderer nor the fonts. Whoever changes a drawing runs it and commits the PNG with the SVG.
# It needs rsvg-convert (Debian package librsvg2-bin), python3, and for the lettering the
# fonts IPAMincho and IPAGothic (fonts-ipafont-mincho, fonts-ipafont-gothic) and DejaVu Sans
# (fonts-dejavu-core); a missing font would silently fall back to another face, so they are
# checked first.
#
# Every SVG is drawn at the exact pixel size of its picture (one pattern, or a sheet whose
# cells are the patterns in reading order, as assets/manifest cuts it). Icons and the about
# box go to assets/icons/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
pictures="$root/assets/pictures"
icons="$root/assets/icons"

need() {
  command -v "$1" >/dev/null 2>&1 || {
    echo "render-pictures: $1 is missing (Debian package $2)" >&2
    exit 1
  }
}
need rsvg-convert librsvg2-bin
need python3 python3
need fc-list fontconfig
for family in IPAMincho IPAGothic "DejaVu Sans"; do
  if ! fc-list "$family" family | grep -q .; then
    echo "render-pictures: font \"$family\" is missing (fonts-ipafont-mincho, fonts-ipafont-gothic, fonts-dejavu-core)" >&2
    exit 1
  fi
done

render() { # SVG PNG [WIDTH HEIGHT]
  local size=()
  if [ $# -ge 4 ]; then
    size=(--width "$3" --height "$4")
  fi
  rsvg-convert "${size[@]}" --format png --output "$2.tmp" "$1"
  mv "$2.tmp" "$2"
  echo "  $(basename "$2")"
}

wanted() { # NAME: rendered when no names were given or NAME is among them
  [ ${#only[@]} -eq 0 ] && return 0
  local n
  for n in "${only[@]}"; do
    [ "$n" = "$1" ] && return 0
  done
  return 1
}

only=("$@")
echo "render-pictures: pictures"
for svg in "$pictures"/*.svg; do
  name="$(basename "$svg" .svg)"
  wanted "$name" || continue
  render "$svg" "$pictures/$name.png"
done

echo "render-pictures: icons"
if wanted icon; then
  render "$icons/shizuku.svg" "$icons/shizuku-256.png" 256 256
  # The small icon has its own drawing: the big one's thin lines would blur away at 48.
  render "$icons/shizuku-small.svg" "$icons/shizuku-48.png" 48 48
fi
if wanted about; then
  render "$icons/about.svg" "$icons/about.png"
fi

echo "render-pictures: maps"
python3 "$root/scripts/make-maps.py" "$pictures"
echo "render-pictures: done"
