#!/usr/bin/env bash
# Makes the README's picture, doc/screenshot.svg, from a real game: the game
# built in build/ and played on a pseudo-terminal, its screen read back
# through libvterm. Run it again whenever the game's screen changes; the
# tests fail while the picture is out of date.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 --target picture paddleball
build/tests/picture doc/screenshot.svg
echo "made doc/screenshot.svg"
