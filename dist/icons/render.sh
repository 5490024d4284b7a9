#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG. The PNGs are
# committed, so that building needs no SVG renderer; run this (Debian:
# librsvg2-bin) after changing the SVG, and commit the result.
set -euo pipefail
cd "$(dirname "$0")"
for Size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$Size" -h "$Size" com.quorvane.Markwright.svg -o "$Size.png"
done
