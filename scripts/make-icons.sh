#!/usr/bin/env bash
# Makes every icon of the game from its one picture, data/paddleball.svg:
# - the page's, platform/web/site/icon-192.png and icon-512.png, which its
#   manifest offers for any use and as maskable (the picture fills the square
#   and keeps the ball and the paddle in the central circle a launcher's mask
#   leaves);
# - the desktop's, in the hicolor theme's sizes, in data/icons/hicolor/ as
#   they are installed under share/icons/ (the picture itself is installed as
#   the scalable one).
# Needs rsvg-convert (Debian: librsvg2-bin). Run it again whenever the picture
# changes; the icons are kept in the repository, so that building needs no
# such tool.
set -euo pipefail
cd "$(dirname "$0")/.."
picture=data/paddleball.svg
render() {  # render SIZE OUT
    mkdir -p "$(dirname "$2")"
    rsvg-convert --width="$1" --height="$1" -o "$2" "$picture"
    echo "made $2"
}
for size in 192 512; do
    render "$size" "platform/web/site/icon-$size.png"
done
for size in 16 22 24 32 48 64 128 256; do
    render "$size" "data/icons/hicolor/${size}x$size/apps/paddleball.png"
done
