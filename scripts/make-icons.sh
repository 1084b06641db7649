#!/usr/bin/env bash
# Makes the page's icons (platform/web/site/icon-*.png) from the README's
# picture of a game, doc/screenshot.svg: the square of the board between the
# ball and the paddle, its characters drawn bold so that they still read at
# an icon's size. Needs rsvg-convert (Debian: librsvg2-bin). Run it again
# whenever the picture changes; the icons are kept in the repository, so
# building the page needs no such tool.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 192 512; do
  sed -e "s|width=\"[0-9]*\" height=\"[0-9]*\" viewBox=\"[0-9 ]*\"|width=\"$size\" height=\"$size\" viewBox=\"203 29 280 280\"|" \
      -e 's|<g fill="#e8e8e8"|<g fill="#e8e8e8" stroke="#e8e8e8" stroke-width="1.2" font-weight="bold"|' \
      doc/screenshot.svg | rsvg-convert --background-color=#1e1e1e -o "platform/web/site/icon-$size.png"
  echo "made platform/web/site/icon-$size.png"
done
