#!/usr/bin/env bash
# A stage of the test command installs its own packages (needs[STAGE] in
# scripts/test.sh) and no others, so what its build uses must come from
# them: on a fresh machine, a program or library the build found here only
# because another stage installed it would be missing. Each program, library
# and folder this build's configuration found on the system (in its
# CMakeCache.txt, and in those of the builds it makes inside it, such as the
# web stage's terminal edition) is looked up in dpkg, and its package must be
# one of the stage's, one they depend on, or one every Debian system has
# (Essential, or apt's, as in a fresh root). Left out: what CTest looks for
# on its own account (git, valgrind, gcov), the folders of packages'
# CMake files (PACKAGE_DIR, found whether needed or not; their libraries are
# what counts), and the install prefix.
# Usage: stage_packages_test.sh STAGE BUILD_DIR
set -euo pipefail
stage=$1 build=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)

command -v dpkg-query >/dev/null && command -v apt-cache >/dev/null || {
    echo "stage packages: left out: not a Debian system (no dpkg-query or apt-cache)"
    exit 0
}

read -r -a listed <<<"$(bash "$source/scripts/test.sh" --packages "$stage")"
((${#listed[@]})) || { echo "FAIL: the $stage stage lists no packages"; exit 1; }

# The stage's packages and everything they depend on, installed here.
declare -A provided=()
while read -r package; do
    provided[${package%%:*}]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${listed[@]}" apt | grep -v '^ ' | grep -v '^<')

# The packages that hold a file (or folder) on the system, a line each: the
# file its symbolic links (and the alternatives) lead to first, then the
# link itself; each also under /usr or outside it, as dpkg may know it from
# before /usr was merged. None for a file that none holds.
owners() {
    local path=$1 found file form
    for file in "$(realpath -m "$path")" "$path"; do
        for form in "$file" "${file#/usr}" "/usr$file"; do
            found=$(dpkg-query -S "$form" 2>/dev/null | grep -v '^diversion' | head -n 1) || true
            if [ -n "$found" ]; then
                echo "${found%: *}" | tr ',' '\n' | sed 's/^ *//; s/:.*//'
                return
            fi
        done
    done
}

failed=0 checked=0
while IFS= read -r cache; do
    while IFS='=' read -r entry value; do
        name=${entry%%:*}
        case $name in
        GITCOMMAND | MEMORYCHECK_COMMAND | COVERAGE_COMMAND | CMAKE_INSTALL_*) continue ;;
        esac
        case $name:$value in *_DIR:*/cmake/*) continue ;; esac
        case $value in "$source"/* | "$build"/* | /tmp/*) continue ;; esac
        [ -e "$value" ] || continue
        mapfile -t packages < <(owners "$value")
        if ((${#packages[@]} == 0)); then
            echo "FAIL: $name=$value, found by the $stage build, is in no Debian package"
            failed=1
            continue
        fi
        checked=$((checked + 1))
        # A folder many packages share is there when any of them is.
        for package in "${packages[@]}"; do
            [ -n "${provided[$package]+set}" ] && continue 2
            [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ] && continue 2
        done
        echo "FAIL: $name=$value, found by the $stage build ($(basename "$(dirname "$cache")")), is in ${packages[*]}, which the $stage stage does not install (needs[$stage]: ${listed[*]})"
        failed=1
    done < <(grep -E '^[A-Za-z0-9_.+-]+:(FILEPATH|PATH)=/' "$cache")
done < <(find "$build" -name CMakeCache.txt)

((failed == 0)) || exit 1
echo "stage packages: the $checked programs, libraries and folders the $stage build found all come from its packages: ${listed[*]}"
