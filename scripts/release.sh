#!/usr/bin/env bash
# Makes the release's downloads from a commit (COMMIT, the last one by
# default), in DIST (dist/ by default):
#   paddleball-VERSION.tar.gz            the source (git archive)
#   paddleball_VERSION_amd64.deb         the Debian package
#   paddleball-VERSION-windows-x64.zip   the Windows program, with the
#                                        licence, the README and the docs
#   paddleball-VERSION-web.tar.gz        the browser edition, a static site
#   SHA256SUMS                           their sums, checked with sha256sum -c
#
# Everything is built from the source tarball, unpacked in a work folder
# (WORK, or a new temporary folder), so what is not committed never reaches a
# release. The same commit gives the same bytes whenever and wherever it is
# built (https://reproducible-builds.org): every time stamp is the commit's
# (SOURCE_DATE_EPOCH), the compilers write no build folder into the programs
# (-ffile-prefix-map), and the archives list their files in name order, owned
# by root. Release builds are a player's builds: warnings do not stop them.
#
# Needs git, the Debian package's tools (cmake, g++, dpkg-dev, file, gzip),
# MinGW-w64 (g++-mingw-w64-x86-64-posix), Emscripten with npm, brotli, mandoc
# and python3.
# Usage: scripts/release.sh [DIST [WORK [COMMIT]]]
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(realpath -m "${1:-dist}")
if [ -n "${2:-}" ]; then
    work=$(realpath -m "$2")
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
export LC_ALL=C TZ=UTC
jobs=$(nproc)

commit=$(git rev-parse --verify "${3:-HEAD}^{commit}")
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
version=$(git show "$commit:CMakeLists.txt" | sed -n 's/^project(paddleball VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
if [ -z "${3:-}" ] && [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: uncommitted changes are left out; the release is commit $commit"
fi
echo "release: paddleball $version from $commit, dated $(date -d "@$SOURCE_DATE_EPOCH" -R)"
# DIST may hold other files: only a release's are replaced. The builds start
# afresh.
mkdir -p "$dist"
rm -f "$dist"/paddleball[-_]* "$dist/SHA256SUMS"
rm -rf "$work/linux" "$work/deb" "$work/windows" "$work/zip" "$work/web" "$work/site"

# The build folders' paths are left out of everything compiled.
prefix_map="-ffile-prefix-map=$work/="
configure() {
    cmake --compile-no-warning-as-error -DBUILD_TESTING=OFF "$@" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; exit 1; }
}
build() {
    cmake --build "$@" -j"$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
}

# ---- the source
source_tarball="$dist/paddleball-$version.tar.gz"
git archive --format=tar --prefix="paddleball-$version/" "$commit" | gzip -9n >"$source_tarball"
rm -rf "$work/paddleball-$version"
tar -xzf "$source_tarball" -C "$work"
src="$work/paddleball-$version"
echo "release: $(basename "$source_tarball")"

# ---- the Debian package, built with Debian's own flags, all hardening
# included, as a Debian package is (the folder they would map is the one this
# script runs in; the work folder is mapped instead)
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
debian_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
configure -S "$src" -B "$work/linux" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$debian_flags $prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
build "$work/linux" --target paddleball manual_page
(cd "$work/linux" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; exit 1; }
cp "$work/deb/paddleball_${version}_amd64.deb" "$dist/"
echo "release: paddleball_${version}_amd64.deb"

# ---- the Windows zip: the folder CPack's zip holds (the install tree,
# stripped), zipped in name order with the commit's time and fixed modes. The
# program's header carries the commit's time too: the linker reads
# SOURCE_DATE_EPOCH.
configure -S "$src" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$prefix_map"
build "$work/windows" --target paddleball manpage_text
windows="paddleball-$version-windows-x64"
cmake --install "$work/windows" --prefix "$work/zip/$windows" --strip >/dev/null
python3 - "$work/zip" "$windows" "$dist/$windows.zip" <<'PYTHON'
import os, sys, time, zipfile
root, top, out = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
paths = []
for folder, _, files in os.walk(os.path.join(root, top)):
    here = os.path.relpath(folder, root)
    paths += [here + "/"] + [here + "/" + name for name in files]
with zipfile.ZipFile(out, "w") as archive:
    for path in sorted(paths):
        entry = zipfile.ZipInfo(path, stamp)
        entry.create_system = 3  # Unix, whose modes follow
        if path.endswith("/"):
            entry.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(entry, b"")
            continue
        mode = 0o755 if os.access(os.path.join(root, path), os.X_OK) else 0o644
        entry.external_attr = (0o100000 | mode) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(root, path), "rb") as file:
            archive.writestr(entry, file.read(), compresslevel=9)
PYTHON
echo "release: $windows.zip"

# ---- the browser edition: the site folder as the web build makes it, and
# the licence beside it
emcmake cmake --compile-no-warning-as-error -DBUILD_TESTING=OFF -S "$src" -B "$work/web" \
    -DCMAKE_CXX_FLAGS="$prefix_map" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
build "$work/web"
web="paddleball-$version-web"
mkdir -p "$work/site"
cp -R "$work/web/site" "$work/site/$web"
cp "$src/LICENSE" "$work/site/$web/"
# Every file but the icons (PNG, compressed already) also gzipped and in
# Brotli, beside it, for a server that sends a browser the compressed copy it
# takes (doc/web.md): gzip with no name or time in it, both at their best.
find "$work/site/$web" -type f ! -name '*.png' -print0 | sort -z |
    while IFS= read -r -d '' file; do
        gzip -9nk "$file"
        brotli -q 11 -k "$file"
    done
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=u=rwX,go=rX --format=gnu -C "$work/site" -cf - "$web" |
    gzip -9n >"$dist/$web.tar.gz"
echo "release: $web.tar.gz"

(cd "$dist" && sha256sum -- "paddleball-$version.tar.gz" "paddleball_${version}_amd64.deb" \
    "paddleball-$version-windows-x64.zip" "paddleball-$version-web.tar.gz" >SHA256SUMS)
echo "release: SHA256SUMS"
cat "$dist/SHA256SUMS"
