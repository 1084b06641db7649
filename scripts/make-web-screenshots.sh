#!/usr/bin/env bash
# Makes the pictures of the page in doc/web.md from real games: the page
# built in build-web/ and played in headless Chromium, by touch on a phone
# and a tablet, by keyboard on a desktop (Debian: emscripten, chromium). Run
# it again whenever the page's look changes.
#   scripts/make-web-screenshots.sh           the pictures doc/web.md shows
#   scripts/make-web-screenshots.sh FOLDER    the question, a game and its end
#                                             on every screen, to look at
set -euo pipefail
cd "$(dirname "$0")/.."
emcmake cmake -S . -B build-web >/dev/null
cmake --build build-web -j2
NODE_PATH=build-web/node_modules node scripts/make-web-screenshots.js build-web/site "${CHROMIUM:-/usr/bin/chromium}" "$@"
