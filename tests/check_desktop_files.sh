#!/usr/bin/env bash
# Checks the desktop files installed in a data folder (PREFIX/share) as a
# desktop and a software centre read them: the menu entry passes
# desktop-file-validate, the AppStream metadata and its launchable pass
# appstreamcli's pedantic checks with no warning, every icon is the size its
# folder names, and the metadata's latest release is the program's version.
# Used by install_test.sh and package_test.sh; prints why on failure.
# Usage: check_desktop_files.sh SHARE VERSION
set -euo pipefail
share=$1
version=$2
fail() {
    echo "FAIL: $*"
    exit 1
}

entry="$share/applications/paddleball.desktop"
[ -f "$entry" ] || fail "no menu entry $entry"
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate:"$'\n'"$out"
[ -z "$out" ] || fail "desktop-file-validate warns:"$'\n'"$out"
grep -qx 'Terminal=true' "$entry" || fail "the menu entry does not start the game in a terminal"

metainfo=("$share"/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata in $share/metainfo"
# Its verdict begins with a check mark, which it writes as "?" where the
# locale is not UTF-8 (no LANG at all, as on a fresh Debian): C.UTF-8 is in
# every glibc.
out=$(LC_ALL=C.UTF-8 appstreamcli validate-tree --pedantic --no-net --no-color "$(dirname "$share")" 2>&1) ||
    fail "appstreamcli validate-tree:"$'\n'"$out"
grep -qvx '✔ Validation was successful.' <<<"$out" && fail "appstreamcli validate-tree:"$'\n'"$out"
grep -q "<launchable type=\"desktop-id\">paddleball.desktop</launchable>" "${metainfo[0]}" ||
    fail "the AppStream metadata does not launch paddleball.desktop"
latest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "${metainfo[0]}" | sed -n 1p)
[ "$latest" = "$version" ] || fail "the AppStream metadata's latest release is '$latest', not $version"

icons="$share/icons/hicolor"
[ -f "$icons/scalable/apps/paddleball.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    icon="$icons/${size}x$size/apps/paddleball.png"
    [ -f "$icon" ] || fail "no $size px icon"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is $(file -b "$icon")"
done
echo "desktop-file-validate and appstreamcli validate-tree: no error, no warning; icons at 16-256 px and scalable"
