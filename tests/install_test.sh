#!/usr/bin/env bash
# Installs the build into a temporary root, as a packager does (DESTDIR), and
# checks what lands there: the program, which runs, in the folder the build
# was configured with (CMAKE_INSTALL_BINDIR: bin/, or games/ as distributions
# keep games); its manual page, which renders without warnings; and the menu
# entry, icons and AppStream metadata, which pass their validators.
# Usage: install_test.sh BUILD_DIR BINDIR MANDIR DATAROOTDIR, the folders as
# configured: relative to the prefix, or absolute.
set -euo pipefail
build=$1
here=$(dirname "$0")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/prefix
fail() {
    echo "FAIL: $*"
    exit 1
}
installed_path() {  # a configured folder's path in the temporary root
    case $1 in
    /*) echo "$root$1" ;;
    *) echo "$root$prefix/$1" ;;
    esac
}
bindir=$(installed_path "$2")
mandir=$(installed_path "$3")
datadir=$(installed_path "$4")

DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null

program="$bindir/paddleball"
page="$mandir/man6/paddleball.6.gz"  # compressed, as Debian installs pages
[ -x "$program" ] || fail "${program#"$root"} is not installed"
[ -f "$page" ] || fail "${page#"$root"} is not installed"
# Only these: the Debian package's layout (/usr/games, the copyright and
# changelog) stays out of an install by hand.
expected=$(printf '%s\n' "$program" "$page" "$datadir/applications/paddleball.desktop" \
    "$datadir/icons/hicolor/scalable/apps/paddleball.svg" \
    "$datadir"/metainfo/*.metainfo.xml \
    "$datadir"/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/paddleball.png |
    sed "s|^$root||" | sort)
installed=$(cd "$root" && find . -type f | sed 's|^\.||' | sort)
[ "$installed" = "$expected" ] ||
    fail "the install tree holds:"$'\n'"$installed"$'\n'"expected:"$'\n'"$expected"

out=$(printf '0\n4\n4\n' | setsid "$program" 2>&1 | tail -c 9)
[ "$out" = "Game Over" ] || fail "the installed game printed '$out' last"

lint=$(mandoc -T lint -W warning "$page" 2>&1 || true)
[ -z "$lint" ] || fail "mandoc -T lint:"$'\n'"$lint"
render=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null || true)
[ -z "$render" ] || fail "man -l warned:"$'\n'"$render"
version=$("$program" --version | sed -n 's/^paddleball //p')
zcat "$page" | sed -n 1p | grep -qF "\"paddleball $version\"" ||
    fail "the page's header does not carry the version $version"
grep -q 'EXIT STATUS' <(MANWIDTH=80 man -l "$page" 2>/dev/null) ||
    fail "the page renders without its EXIT STATUS section"
bash "$here/check_desktop_files.sh" "$datadir" "$version"
echo "installed and rendered: ${program#"$root"}, ${page#"$root"}, the desktop files"
