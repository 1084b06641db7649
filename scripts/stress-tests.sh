#!/usr/bin/env bash
# Shows that no test fails by chance: runs the whole suite REPEAT times over
# (20 by default; ctest stops a test at its first failure), in a fresh plain
# build, a fresh sanitized build, a fresh Windows build (its tests under
# Wine) and a fresh browser build (its tests under node and in Chromium),
# while two busy loops keep both cores loaded. Fresh build folders have no
# timing records, so ctest runs the tests in the order a first run, such as
# CI's, meets them.
# Usage: scripts/stress-tests.sh [REPEAT [VARIANT...]], the variants being
# plain, sanitize, windows and web (no variant: all four).
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-20}
shift || true
jobs=2

declare -A variants=(
    [plain]="build-stress"
    [sanitize]="build-stress-sanitize -DPADDLEBALL_SANITIZE=ON"
    [windows]="build-stress-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake"
    [web]="build-stress-web"
)
chosen=("$@")
((${#chosen[@]})) || chosen=(plain sanitize windows web)
for name in "${chosen[@]}"; do
    if [ -z "${variants[$name]+set}" ]; then
        echo "stress-tests.sh: no variant '$name'; the variants are: plain sanitize windows web" >&2
        exit 2
    fi
done

busy=()
stop_busy() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_busy EXIT

summary=()
for name in "${chosen[@]}"; do
    read -r dir flags <<<"${variants[$name]}"
    echo "=== $dir: a fresh build"
    rm -rf "$dir"
    configure=(cmake)
    if [ "$dir" = build-stress-web ]; then
        configure=(emcmake cmake)
    fi
    # shellcheck disable=SC2086  # flags is a list of words
    "${configure[@]}" -S . -B "$dir" -DPADDLEBALL_REQUIRE_ALL_TESTS=ON $flags >/dev/null
    cmake --build "$dir" -j"$jobs" >/dev/null

    echo "=== $dir: every test $repeat times, both cores busy"
    for _ in 1 2; do
        while :; do :; done &
        busy+=($!)
    done
    start=$(date +%s)
    status=0
    ctest --test-dir "$dir" -j"$jobs" --repeat until-fail:"$repeat" --timeout 300 \
        --output-on-failure >"$dir/stress.log" 2>&1 || status=$?
    seconds=$(($(date +%s) - start))
    stop_busy
    busy=()
    tail -n 3 "$dir/stress.log"
    if ((status != 0)); then
        grep -E '\*\*\*|Failed|Timeout' "$dir/stress.log" || true
        echo "FAILED: $dir (the whole log: $dir/stress.log)"
        exit 1
    fi
    summary+=("$dir: $(grep -E 'tests passed' "$dir/stress.log"), $repeat times each, in ${seconds} s")
done
echo "=== summary"
printf '%s\n' "${summary[@]}"
