#!/usr/bin/env bash
# Makes the Windows zip and checks what a player unpacks: the program, which
# needs no DLL beyond those every Windows has, runs from the unpacked folder
# and tells the version the zip is named after; the licence and the
# changelog; the README with the pages and picture it links to in doc/; and
# the manual page as plain text.
# Usage: package_test.sh BUILD_DIR, with WINE (the wine64 program),
# WINEPREFIX and OBJDUMP (the toolchain's) in the environment; Wine's server
# is already running.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
zip=$(ls "$work"/paddleball-*-windows-x64.zip)
python3 -m zipfile -e "$zip" "$work/unpacked"
folder=$(ls -d "$work"/unpacked/paddleball-*)
for file in paddleball.exe LICENSE CHANGELOG.md README.md doc/screenshot.svg doc/windows.md \
    paddleball.txt; do
    [ -f "$folder/$file" ] || { echo "FAIL: $file is not in $(basename "$zip")"; exit 1; }
done

grep -q 'EXIT STATUS' "$folder/paddleball.txt" ||
    { echo "FAIL: the manual page text has no EXIT STATUS section"; exit 1; }
if grep -q $'\b' "$folder/paddleball.txt"; then
    echo "FAIL: the manual page text still has backspaces for bold letters"
    exit 1
fi

dlls=$("$OBJDUMP" -p "$folder/paddleball.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' |
    sort -u | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll " ] ||
    { echo "FAIL: paddleball.exe needs these DLLs: $dlls"; exit 1; }

out=$(cd "$folder" && printf '0\n4\n4\n' | timeout 60 "$WINE" paddleball.exe 2>&1 | tail -c 9)
[ "$out" = "Game Over" ] || { echo "FAIL: the unpacked game printed '$out' last"; exit 1; }
version=${zip##*/paddleball-}
version=${version%-windows-x64.zip}
first=$(cd "$folder" && timeout 60 "$WINE" paddleball.exe --version </dev/null | sed -n 1p)
[ "$first" = "paddleball $version" ] ||
    { echo "FAIL: paddleball.exe --version says '$first', the zip is $version"; exit 1; }
grep -q "paddleball $version" "$folder/paddleball.txt" ||
    { echo "FAIL: the manual page text does not carry the version $version"; exit 1; }
echo "$(basename "$zip"): paddleball.exe (needs $dlls), LICENSE, README.md, paddleball.txt; it plays and tells its version"
