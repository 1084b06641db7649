#!/usr/bin/env bash
# Builds the game and runs every test twice: in a plain build, and in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer; before them, checks
# the formatting, the links of the documentation and the workflow file, and
# fuzzes the key decoder for a fixed time with each set of key tables; after
# them, builds the game POSIX-strict and plays it, and cross-builds the
# Windows program with MinGW-w64 and runs its tests under Wine, and builds
# the browser edition with Emscripten and tests it under node and in headless
# Chromium. Installs the Debian packages the tests need when they are missing (as
# root, or through sudo); a user who can do neither is told what to install,
# and the script stops. Last, makes the release twice and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev and file: CPack's DEB generator works out the package's
# dependencies with them.
packages=(cmake g++ make pkg-config clang-format libncurses-dev ncurses-term libgtest-dev
    libbenchmark-dev libvterm-dev mandoc man-db groff-base dpkg-dev file clang-15
    libfuzzer-15-dev g++-mingw-w64-x86-64-posix googletest wine wine64 python3 tmux
    libc++-15-dev libc++abi-15-dev emscripten node-acorn nodejs chromium)
# lintian: Debian's package checker, run on the release's package.
packages+=(lintian)
# npm, for the npm packages the tests use (package-lock.json); Node.js from
# elsewhere may bring its own.
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
if ((${#missing[@]})); then
    install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "The tests need these Debian packages, which are not installed: ${missing[*]}" >&2
        echo "Install them as root with:" >&2
        echo "  apt-get update && ${install[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
fi

echo "=== format"
find game containers platform tests bench fuzz -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
echo "clang-format: every source file is formatted"

echo "=== docs"
# The links of the README and of doc/ lead somewhere, and the workflow file
# for a hosted CI is valid (action-validator, from npm).
python3 scripts/check-links.py
npm ci --no-audit --no-fund
npx --no-install action-validator .github/workflows/ci.yml
echo "action-validator: .github/workflows/ci.yml is valid"

jobs=$(nproc)

echo "=== fuzz"
# The key decoder fuzzed for a fixed time with the common forms only, then with
# the terminfo tables of several terminals, from the seed corpus in fuzz/. Any
# finding fails the run; its input is kept in build-fuzz/findings/.
fuzz_seconds=60
if command -v clang++-15 >/dev/null; then
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-15 -DPADDLEBALL_FUZZ=ON -DBUILD_TESTING=OFF
    cmake --build build-fuzz -j"$jobs" --target keydecoder_fuzz_builtin keydecoder_fuzz_terminfo
    mkdir -p build-fuzz/findings
    for tables in builtin terminfo; do
        corpus=build-fuzz/corpus-$tables
        log=build-fuzz/fuzz-$tables.log
        mkdir -p "$corpus"
        if ! "build-fuzz/fuzz/keydecoder_fuzz_$tables" -max_total_time="$fuzz_seconds" -timeout=5 \
            -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ "$corpus" fuzz/corpus \
            >"$log" 2>&1; then
            grep -m1 -A60 -E 'key decoder:|ERROR: ' "$log" || tail -n 60 "$log"
            echo "fuzz ($tables tables): FINDING, input kept in build-fuzz/findings/"
            exit 1
        fi
        echo "fuzz ($tables tables): $(grep -o 'number_of_executed_units: [0-9]*' "$log" |
            grep -o '[0-9]*') inputs in ${fuzz_seconds} s, no finding"
    done
else
    echo "fuzz: skipped, clang++-15 not found (Debian: clang-15 libfuzzer-15-dev)"
fi

for variant in "build" "build-sanitize -DPADDLEBALL_SANITIZE=ON"; do
    read -r dir flags <<<"$variant"
    echo "=== $dir"
    # shellcheck disable=SC2086  # flags is a list of words
    cmake -S . -B "$dir" -DPADDLEBALL_REQUIRE_ALL_TESTS=ON $flags
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
done

echo "=== build-posix-strict"
# The game built with clang and libc++ and without glibc's GNU extensions
# (clang defines _GNU_SOURCE for C++, so it is undefined again), then played
# in a tmux pane: a call that macOS or the BSDs lack fails here first.
# terminfo comes through CMake's FindCurses, as on macOS: tinfo's pkg-config
# flags would bring glibc's BSD extensions back (_DEFAULT_SOURCE).
strict_flags="-stdlib=libc++ -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700"
strict_flags+=" -include $PWD/cmake/posix-strict.h"
# First, that these flags do hide a GNU extension.
# shellcheck disable=SC2086  # strict_flags is a list of words
if clang++-15 -std=c++17 $strict_flags -fsyntax-only -x c++ - 2>/dev/null \
    <<<'#include <unistd.h>
int main() { int fds[2]; return pipe2(fds, 0); }'; then
    echo "build-posix-strict: pipe2, a GNU extension, is still declared" >&2
    exit 1
fi
cmake -S . -B build-posix-strict -DCMAKE_CXX_COMPILER=clang++-15 -DCMAKE_CXX_FLAGS="$strict_flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DBUILD_TESTING=OFF
cmake --build build-posix-strict -j"$jobs" --target paddleball
bash scripts/play-in-tmux.sh build-posix-strict/paddleball

# The Windows build. Its tests start Wine's server before the first of them
# and stop it after the last; should the run be cut short, it is stopped here.
echo "=== build-windows"
trap 'WINEPREFIX="$PWD/build-windows/tests/windows/wine-prefix" timeout 30 wineserver -k 2>/dev/null || true' EXIT
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DPADDLEBALL_REQUIRE_ALL_TESTS=ON
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows --output-on-failure -j"$jobs" --timeout 300

# === build-web
# The browser edition, built with Emscripten: the portable unit tests run
# under node, and the page (its npm packages installed by the build with
# `npm ci`) played in headless Chromium.
echo "=== build-web"
emcmake cmake -S . -B build-web -DPADDLEBALL_REQUIRE_ALL_TESTS=ON
cmake --build build-web -j"$jobs"
ctest --test-dir build-web --output-on-failure -j"$jobs" --timeout 300

# === release
# The downloads made twice by scripts/release.sh and compared byte for byte,
# their sums checked, the package checked by lintian, installed and played,
# and the archives' contents (tests/release_test.sh). The workflows that
# publish them are valid.
echo "=== release"
for workflow in release pages; do
    npx --no-install action-validator ".github/workflows/$workflow.yml"
    echo "action-validator: .github/workflows/$workflow.yml is valid"
done
bash tests/release_test.sh
