#!/usr/bin/env bash
# Builds the game and runs every test twice: in a plain build, and in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Then cross-builds the
# Windows program with MinGW-w64 and runs its tests under Wine. Installs the
# Debian packages the tests need when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config clang-format libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev mandoc man-db groff-base
    g++-mingw-w64-x86-64-posix googletest wine wine64 python3 tmux)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "=== format"
find game containers platform tests bench -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
echo "clang-format: every source file is formatted"

jobs=$(nproc)
for variant in "build" "build-sanitize -DPADDLEBALL_SANITIZE=ON"; do
    read -r dir flags <<<"$variant"
    echo "=== $dir"
    # shellcheck disable=SC2086  # flags is a list of words
    cmake -S . -B "$dir" -DPADDLEBALL_REQUIRE_ALL_TESTS=ON $flags
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
done

# The Windows build. Its tests start Wine's server before the first of them
# and stop it after the last; should the run be cut short, it is stopped here.
echo "=== build-windows"
trap 'WINEPREFIX="$PWD/build-windows/tests/windows/wine-prefix" timeout 30 wineserver -k 2>/dev/null || true' EXIT
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DPADDLEBALL_REQUIRE_ALL_TESTS=ON
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows --output-on-failure -j"$jobs" --timeout 300
