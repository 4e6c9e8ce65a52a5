#!/usr/bin/env bash
# Draws assets/app_icon.ico: three rising bars (PM1.0, PM2.5, PM10) on the title band's green.
# Needs ImageMagick; the drawn file is committed, so a build never runs this.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  -fill '#084110' -draw 'roundrectangle 8,8 248,248 40,40' \
  -fill '#18C330' -draw 'rectangle 48,150 88,208' \
  -fill '#97E0A0' -draw 'rectangle 108,104 148,208' \
  -fill '#067FEE' -draw 'rectangle 168,56 208,208' \
  "$tmp/icon.png"
convert "$tmp/icon.png" -define icon:auto-resize=256,64,48,32,16 assets/app_icon.ico
