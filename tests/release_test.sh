#!/usr/bin/env bash
# Checks the release as its users meet it (scripts/release.sh):
# - made twice, in two work folders of different names and lengths, its files
#   are the same bytes;
# - SHA256SUMS checks with sha256sum -c;
# - Debian's checker, lintian, finds no error and no warning in the package,
#   nor a section that Debian strips;
# - the package installs, and the game plays from /usr/games and tells the
#   version every file is named after; its manual page is found;
# - the Windows zip, the source tarball and the site tarball hold the licence
#   and what each is for; the zip and the site list their files in name
#   order; the site's files are there gzipped and in Brotli too.
# Usage: tests/release_test.sh [WORK], WORK (build-release/ by default) keeps
# both releases for a look after a failure. Installs the package as root, and
# purges it after; anyone else gets it unpacked in a folder.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # one order for ls and sort
work=$(realpath -m "${1:-build-release}")
fail() {
    echo "FAIL: $*"
    exit 1
}
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"  # dpkg looks for ldconfig there

rm -rf "$work"
mkdir -p "$work"
commit=$(git rev-parse HEAD)  # both releases of it, should a commit land meanwhile
bash scripts/release.sh "$work/dist-a" "$work/a" "$commit" >"$work/release-a.log" 2>&1 ||
    { cat "$work/release-a.log"; fail "scripts/release.sh failed"; }
bash scripts/release.sh "$work/dist-b" "$work/a-longer-folder/b" "$commit" \
    >"$work/release-b.log" 2>&1 ||
    { cat "$work/release-b.log"; fail "scripts/release.sh failed the second time"; }
dist="$work/dist-a"

# ---- the same bytes twice
files=$(cd "$dist" && ls)
[ "$files" = "$(cd "$work/dist-b" && ls)" ] ||
    fail "the two releases hold different files:"$'\n'"$files"$'\n'"$(ls "$work/dist-b")"
different=0
for file in $files; do
    if ! cmp -s "$dist/$file" "$work/dist-b/$file"; then
        echo "differs between the two releases: $file"
        different=1
    fi
done
((different == 0)) || fail "the release is not reproducible (both are kept in $work)"
echo "release made twice, the same bytes: $(tr '\n' ' ' <<<"$files")"

# ---- the sums
(cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')
[ "$listed" = "$(grep -vx SHA256SUMS <<<"$files" | tr '\n' ' ')" ] ||
    fail "SHA256SUMS lists $listed"

# ---- one version in every name, the program's
version=$(sed -n 's/^release: paddleball \([0-9.]*\) from .*/\1/p' "$work/release-a.log")
expected_files=$(printf '%s\n' SHA256SUMS "paddleball-$version-web.tar.gz" \
    "paddleball-$version-windows-x64.zip" "paddleball-$version.tar.gz" \
    "paddleball_${version}_amd64.deb" | sort)
[ "$files" = "$expected_files" ] || fail "the release holds:"$'\n'"$files"$'\n'"not:"$'\n'"$expected_files"
deb="$dist/paddleball_${version}_amd64.deb"

# ---- lintian: no error, no warning (its notes, I: and pedantic P:, are
# shown), and the program stripped of the compiler's version string
lintian_log="$work/lintian.log"
lintian --fail-on error,warning --display-info --pedantic "$deb" >"$lintian_log" 2>&1 ||
    { cat "$lintian_log"; fail "lintian reports errors or warnings"; }
if grep -E '^(E|W): ' "$lintian_log"; then fail "lintian reports the above"; fi
if grep -F 'binary-has-unneeded-section' "$lintian_log"; then fail "the program is not stripped as Debian strips"; fi
echo "lintian: no error, no warning"
grep -E '^(I|P): ' "$lintian_log" || true

# ---- installed, as a player installs it
if [ "$(id -u)" -eq 0 ]; then
    trap 'dpkg --purge paddleball >/dev/null 2>&1 || true' EXIT
    dpkg --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --install"; }
    root=""
    man 6 paddleball 2>/dev/null | grep -q 'EXIT STATUS' || fail "man 6 paddleball finds no page"
else
    root="$work/unpacked"
    dpkg-deb --extract "$deb" "$root"
fi
game="$root/usr/games/paddleball"
[ "$("$game" --version | sed -n 1p)" = "paddleball $version" ] ||
    fail "$game --version says '$("$game" --version | sed -n 1p)', not paddleball $version"
bash scripts/play-in-tmux.sh "$game" || fail "no game played from $game"
echo "installed the package; a game played from /usr/games/paddleball"

# ---- what the archives hold
contains() {  # contains LISTING ARCHIVE FILE...
    local listing=$1 archive=$2
    shift 2
    for file in "$@"; do
        grep -qx -- "$file" <<<"$listing" || fail "$(basename "$archive") has no $file"
    done
}
sorted() {  # sorted LISTING ARCHIVE: the archive lists its files in name order
    [ "$1" = "$(sort <<<"$1")" ] || fail "$(basename "$2") does not list its files in name order"
}
zip="$dist/paddleball-$version-windows-x64.zip"
top="paddleball-$version-windows-x64"
listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
sorted "$listing" "$zip"
contains "$listing" "$zip" \
    "$top/LICENSE" "$top/CHANGELOG.md" "$top/README.md" "$top/paddleball.exe" "$top/paddleball.txt" \
    "$top/mingw-w64-LICENSE.txt"
tarball="$dist/paddleball-$version.tar.gz"
contains "$(tar -tzf "$tarball")" "$tarball" "paddleball-$version/LICENSE" \
    "paddleball-$version/CHANGELOG.md" "paddleball-$version/CMakeLists.txt"
site="$dist/paddleball-$version-web.tar.gz"
sorted "$(tar -tzf "$site")" "$site"
contains "$(tar -tzf "$site")" "$site" "paddleball-$version-web/LICENSE" \
    "paddleball-$version-web/index.html" "paddleball-$version-web/sw.js"
owners=$(tar -tvzf "$site" | awk '{print $2}' | sort -u)
[ "$owners" = "0/0" ] || fail "$(basename "$site") has files owned by $owners"
# Every file but the icons is there gzipped and in Brotli too, each the file's
# bytes once uncompressed.
unpacked="$work/site"
mkdir -p "$unpacked"
tar -xzf "$site" -C "$unpacked"
while IFS= read -r -d '' file; do
    name=${file#"$unpacked"/}
    for tool_suffix in gzip:gz brotli:br; do
        tool=${tool_suffix%:*} suffix=${tool_suffix#*:}
        [ -f "$file.$suffix" ] || fail "$(basename "$site") has no $name.$suffix"
        "$tool" -dc "$file.$suffix" | cmp -s - "$file" || fail "$name.$suffix is not $name compressed"
    done
done < <(find "$unpacked" -type f ! -name '*.png' ! -name '*.gz' ! -name '*.br' -print0)
echo "the zip, the source and the site hold their files, the licence and the notices of what they bundle"
