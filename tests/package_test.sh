#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a player's machine
# meets it: its name, metadata and contents, laid out as Debian keeps a game,
# with a menu entry, icons and AppStream metadata that pass their validators;
# its members compressed with xz and its program stripped as Debian's tools
# do; a Depends line that covers every shared library the program loads; and an
# install and a purge with dpkg in a temporary root and database, which leave
# nothing behind. (lintian checks the release's package: tests/release_test.sh.)
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# dpkg wants the system folders on PATH (it looks for ldconfig there).
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

# The package, made in a folder of its own so that runs never share files.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb="$work/out/paddleball_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

# ---- metadata
field() { dpkg-deb --field "$deb" "$1"; }
for expected in "Package=paddleball" "Version=$version" "Architecture=$arch" "Section=games"; do
    name=${expected%%=*}
    [ "$(field "$name")" = "${expected#*=}" ] ||
        fail "$name is '$(field "$name")', not '${expected#*=}'"
done
[[ $(field Maintainer) == "paddleball developers <"*">" ]] ||
    fail "the Maintainer '$(field Maintainer)' does not name the project"
[ -n "$(field Description)" ] || fail "no Description"

# ---- its members, compressed with xz as Debian's packages' data are
members=$(ar t "$deb" | tr '\n' ' ')
[[ $members == "debian-binary control.tar."*" data.tar.xz " ]] || fail "the package's members are $members"

# ---- contents: the program in /usr/games, its compressed manual page, the
# menu entry, icons and AppStream metadata, the copyright, changelog and
# README, owned by root, and nothing else but the folders that hold them
listing=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ {print $1, $2, $6}' <<<"$listing" | sort)
expected_files=$( (
    printf -- '-rw-r--r-- root/root ./usr/share/%s\n' man/man6/paddleball.6.gz \
        doc/paddleball/copyright doc/paddleball/changelog.gz doc/paddleball/README.md.gz \
        applications/paddleball.desktop icons/hicolor/scalable/apps/paddleball.svg \
        metainfo/io.github.paddleball.paddleball.metainfo.xml
    for size in 16 22 24 32 48 64 128 256; do
        echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x$size/apps/paddleball.png"
    done
    echo "-rwxr-xr-x root/root ./usr/games/paddleball"
) | sort)
[ "$files" = "$expected_files" ] ||
    fail "the package holds:"$'\n'"$listing"$'\n'"expected the files:"$'\n'"$expected_files"
awk '$1 ~ /^d/ && $2 != "root/root" {exit 1}' <<<"$listing" || fail "folders not owned by root"

extracted="$work/extracted"
dpkg-deb --extract "$deb" "$extracted"
bash "$(dirname "$0")/check_desktop_files.sh" "$extracted/usr/share" "$version" || fail "the desktop files"
zcat "$extracted/usr/share/doc/paddleball/README.md.gz" | cmp -s - "$(dirname "$0")/../README.md" ||
    fail "README.md.gz is not the README"
# Stripped as Debian's tools strip: no symbols, and no compiler's version
# string (.comment), which a plain strip keeps
sections=$(readelf --sections --wide "$extracted/usr/games/paddleball")
grep -qE ' \.(symtab|comment|note) ' <<<"$sections" &&
    fail "the program keeps sections Debian strips:"$'\n'"$(grep -E ' \.(symtab|comment|note) ' <<<"$sections")"

# ---- Depends: each library the program loads belongs to a package named
# there (dpkg-shlibdeps filled it in), with a version bound
depends=$(field Depends)
[[ $depends == *"(>="* ]] || fail "Depends '$depends' has no version bounds"
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')  # the package names alone
needed=$(readelf --dynamic "$extracted/usr/games/paddleball" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "the program names no shared library"
for library in $needed; do
    owners=$(dpkg --search "*/$library" 2>/dev/null | sed -n 's/^\([^:,]*\).*/\1/p' | sort -u)
    [ -n "$owners" ] || fail "no installed package has $library"
    grep -Fxq -f <(echo "$owners") <<<"$depended" ||
        fail "Depends '$depends' names none of $owners, which have $library"
done

# ---- install and purge in a temporary root, with a database copied from
# this machine's so that dpkg checks the dependencies against it, and a log of
# its own (dpkg writes to /var/log/dpkg.log otherwise)
root="$work/root"
admin="$work/admin"
mkdir -p "$root" "$admin/info" "$admin/updates"
cp /var/lib/dpkg/status "$admin/status"
dpkg_here() { dpkg --admindir="$admin" --instdir="$root" --log="$work/dpkg-events.log" --force-not-root "$@"; }
dpkg_here --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --install failed"; }
[ "$(dpkg-query --admindir="$admin" --show --showformat='${db:Status-Status}' paddleball)" = installed ] ||
    fail "dpkg does not list the package as installed"
out=$(printf '0\n4\n4\n' | setsid "$root/usr/games/paddleball" 2>&1 | tail -c 9)
[ "$out" = "Game Over" ] || fail "the installed game printed '$out' last"
# One version: the package's is the program's, the manual page's and the
# changelog's latest.
[ "$("$root/usr/games/paddleball" --version | sed -n 1p)" = "paddleball $version" ] ||
    fail "the installed game's --version is '$("$root/usr/games/paddleball" --version | sed -n 1p)'"
gzip --test "$root/usr/share/man/man6/paddleball.6.gz" &&
    zcat "$root/usr/share/man/man6/paddleball.6.gz" | sed -n 1p |
    grep -q "^\.TH PADDLEBALL 6 [0-9-]* \"paddleball $version\" " ||
    fail "the installed manual page is not the game's page $version in section 6, compressed"
doc="$root/usr/share/doc/paddleball"
zcat "$doc/changelog.gz" | sed -n 1p | grep -qF "paddleball ($version) " ||
    fail "the changelog's latest entry is not $version: $(zcat "$doc/changelog.gz" | sed -n 1p)"
sed -n 1p "$doc/copyright" | grep -qF 'copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable form"

dpkg_here --purge paddleball >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
left=$(find "$root" -mindepth 1)
[ -z "$left" ] || fail "left behind after the purge:"$'\n'"$left"
if compgen -G "$admin/info/paddleball.*" >/dev/null; then fail "dpkg still keeps files of the package"; fi
[ "$(dpkg-query --admindir="$admin" --show --showformat='${db:Status-Status}' paddleball 2>/dev/null)" != installed ] ||
    fail "dpkg still lists the package as installed"
echo "built $(basename "$deb") (Depends: $depends), installed and purged it in a temporary root"
