#!/usr/bin/env bash
# The release notes a software centre and Debian show, as the build makes
# them from a changelog (cmake/DebianDocs.cmake and cmake/Desktop.cmake):
# a small project that includes those two files is configured with the
# changelog in release-notes/, whose items run over several lines, and the
# AppStream metadata's releases and the Debian changelog it makes are
# compared with the ones written out beside it. The metadata then passes
# appstreamcli's pedantic checks.
# Usage: release_notes_test.sh SOURCE_DIR [CMAKE]
set -euo pipefail
source=$(cd "$1" && pwd)
cmake=${2:-cmake}
fixture="$source/tests/release-notes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mkdir "$work/project"
cp "$fixture/CHANGELOG.md" "$source/LICENSE" "$work/project/"
ln -s "$source/data" "$work/project/data"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(paddleball VERSION 2.0.0 LANGUAGES NONE)
set(CMAKE_INSTALL_DATAROOTDIR share)
set(CPACK_PACKAGE_CONTACT "Test Maintainer <maintainer@example.invalid>")
include("$source/cmake/DebianDocs.cmake")
include("$source/cmake/Desktop.cmake")
CMAKE
"$cmake" -S "$work/project" -B "$work/build" >"$work/configure.log" 2>&1 ||
    fail "the project does not configure:"$'\n'"$(cat "$work/configure.log")"

metainfo=("$work"/build/data/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata made"
sed -n '/^  <releases>$/,/^  <\/releases>$/p' "${metainfo[0]}" >"$work/releases.xml"
diff -u "$fixture/releases.xml" "$work/releases.xml" ||
    fail "the AppStream releases are not the changelog's (above: - expected, + made)"
diff -u "$fixture/changelog" "$work/build/debian-docs/changelog" ||
    fail "the Debian changelog is not the changelog's (above: - expected, + made)"
# Its verdict begins with a check mark, written as "?" where the locale is
# not UTF-8 (no LANG at all, as on a fresh Debian).
out=$(LC_ALL=C.UTF-8 appstreamcli validate --pedantic --no-net --no-color "${metainfo[0]}" 2>&1) ||
    fail "appstreamcli validate:"$'\n'"$out"
grep -qvx '✔ Validation was successful.' <<<"$out" && fail "appstreamcli validate:"$'\n'"$out"
echo "the releases and the Debian changelog as the changelog has them; appstreamcli: $(tail -n 1 <<<"$out")"
