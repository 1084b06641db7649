#!/usr/bin/env bash
# Builds the game and runs every test twice: in a plain build, and in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Installs the Debian
# packages the tests need when they are missing (as root, or through sudo);
# a user who can do neither is told what to install, and the script stops.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev and file: CPack's DEB generator works out the package's
# dependencies with them.
packages=(cmake g++ make pkg-config clang-format libncurses-dev libgtest-dev libbenchmark-dev
    libvterm-dev mandoc man-db groff-base dpkg-dev file)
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
