#!/bin/sh
# Builds the Debian packages from the files of this checkout in a scratch directory (the
# packages land there, never next to the checkout), then runs lintian on them.
#   debian/build-packages.sh [OUTPUT-DIR]   (default: build-deb)
set -eu
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
rm -rf "$out"
mkdir -p "$out/vorlix"
# The tracked files as they are in the working tree.
git ls-files -z | tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$out/vorlix"
(cd "$out/vorlix" && dpkg-buildpackage -us -uc -b -j"${VORLIX_JOBS:-$(nproc)}") >"$out/build.log" 2>&1 || {
    tail -50 "$out/build.log"
    echo "dpkg-buildpackage failed: $out/build.log"
    exit 1
}
ls "$out"/*.deb
lintian --fail-on error,warning --display-level '>=warning' "$out"/*.changes
echo "lintian: no error, no warning"
