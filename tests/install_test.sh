#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# program, which runs, and its manual page, which renders without warnings.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

program="$prefix/bin/paddleball"
page="$prefix/share/man/man6/paddleball.6.gz"  # compressed, as Debian installs pages
[ -x "$program" ] || { echo "FAIL: $program is not installed"; exit 1; }
[ -f "$page" ] || { echo "FAIL: $page is not installed"; exit 1; }
# Only these: the Debian package's layout (/usr/games, the copyright and
# changelog) stays out of an install by hand.
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/paddleball ./share/man/man6/paddleball.6.gz " ] ||
    { echo "FAIL: the install tree holds $installed"; exit 1; }

out=$(printf '0\n4\n4\n' | setsid "$program" 2>&1 | tail -c 9)
[ "$out" = "Game Over" ] || { echo "FAIL: the installed game printed '$out' last"; exit 1; }

lint=$(mandoc -T lint -W warning "$page" 2>&1 || true)
[ -z "$lint" ] || { echo "FAIL: mandoc -T lint:"; echo "$lint"; exit 1; }
render=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null || true)
[ -z "$render" ] || { echo "FAIL: man -l warned:"; echo "$render"; exit 1; }
version=$("$program" --version | sed -n 's/^paddleball //p')
zcat "$page" | sed -n 1p | grep -qF "\"paddleball $version\"" ||
    { echo "FAIL: the page's header does not carry the version $version"; exit 1; }
grep -q 'EXIT STATUS' <(MANWIDTH=80 man -l "$page" 2>/dev/null) ||
    { echo "FAIL: the page renders without its EXIT STATUS section"; exit 1; }
echo "installed and rendered: bin/paddleball, share/man/man6/paddleball.6.gz"
