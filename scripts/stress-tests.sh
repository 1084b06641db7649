#!/usr/bin/env bash
# Shows that no test fails by chance: runs the whole suite REPEAT times over
# (20 by default; ctest stops a test at its first failure), in a fresh plain
# build, a fresh sanitized build, a fresh Windows build (its tests under
# Wine) and a fresh browser build (its tests under node and in Chromium),
# and the hosting test (tests/hosting_test.sh, against a real sshd) REPEAT
# times, stopping at its first failure, while two busy loops keep both cores
# loaded. Fresh build folders have no timing records, so ctest runs the tests
# in the order a first run, such as CI's, meets them.
# Then the README's set-up, tried whole on fresh Debian 12 roots
# (scripts/check-fresh.sh full: a clone, and the source tarball without and
# with git), once: each is every test from nothing, after the test command's
# installs; the cores are not kept busy for it.
# Usage: scripts/stress-tests.sh [REPEAT [VARIANT...]], the variants being
# plain, sanitize, windows, web, hosting and fresh (no variant: all six).
# hosting and fresh need root.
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
    [hosting]="build-stress-hosting"
    [fresh]="build-fresh"
)
all=(plain sanitize windows web hosting fresh)
chosen=("$@")
((${#chosen[@]})) || chosen=("${all[@]}")
for name in "${chosen[@]}"; do
    if [ -z "${variants[$name]+set}" ]; then
        echo "stress-tests.sh: no variant '$name'; the variants are: ${all[*]}" >&2
        exit 2
    fi
done

busy=()
start_busy() {
    for _ in 1 2; do
        while :; do :; done &
        busy+=($!)
    done
}
stop_busy() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    busy=()
}
trap stop_busy EXIT

# The hosting test, REPEAT times over with the game of a fresh plain build.
stress_hosting() {
    local dir=$1 run start seconds
    echo "=== $dir: a fresh build of the game"
    rm -rf "$dir"
    cmake -S . -B "$dir" >/dev/null
    cmake --build "$dir" -j"$jobs" --target paddleball >/dev/null
    echo "=== $dir: the hosting test $repeat times, both cores busy"
    start_busy
    start=$(date +%s)
    : >"$dir/stress.log"
    for ((run = 1; run <= repeat; run++)); do
        if ! bash tests/hosting_test.sh "$dir/paddleball" >>"$dir/stress.log" 2>&1; then
            stop_busy
            tail -n 30 "$dir/stress.log"
            echo "FAILED: the hosting test, run $run of $repeat (the whole log: $dir/stress.log)"
            exit 1
        fi
    done
    seconds=$(($(date +%s) - start))
    stop_busy
    summary+=("$dir: the hosting test passed $repeat times, in ${seconds} s")
}

# The README's set-up on fresh roots, once.
stress_fresh() {
    local start seconds
    start=$(date +%s)
    bash scripts/check-fresh.sh full
    seconds=$(($(date +%s) - start))
    summary+=("build-fresh: the README's commands passed in fresh roots (clone, tarball, tarball with git), in ${seconds} s")
}

summary=()
for name in "${chosen[@]}"; do
    read -r dir flags <<<"${variants[$name]}"
    case $name in
    hosting | fresh)
        "stress_$name" "$dir"
        continue
        ;;
    esac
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
    start_busy
    start=$(date +%s)
    status=0
    ctest --test-dir "$dir" -j"$jobs" --repeat until-fail:"$repeat" --timeout 300 \
        --output-on-failure >"$dir/stress.log" 2>&1 || status=$?
    seconds=$(($(date +%s) - start))
    stop_busy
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
