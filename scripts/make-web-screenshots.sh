#!/usr/bin/env bash
# Makes the pictures of the page on a phone in doc/web.md from real games:
# the page built in build-web/ and played by touch in headless Chromium
# (Debian: emscripten, chromium). Run it again whenever the page's look
# changes.
set -euo pipefail
cd "$(dirname "$0")/.."
emcmake cmake -S . -B build-web >/dev/null
cmake --build build-web -j2
NODE_PATH=build-web/node_modules node scripts/make-web-screenshots.js build-web/site "${CHROMIUM:-/usr/bin/chromium}"
