#!/usr/bin/env bash
# Renders the application icons from the logo drawing. Run after changing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render() { rsvg-convert -w "$1" -h "$1" "$here/orbisk-logo.svg" -o "$here/$2"; }
render 180 icon.png
render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
render 512 512x512.png
