#!/usr/bin/env bash
# Cross-builds the Qt-free logic and its GoogleTest tests for 64-bit Windows
# with MinGW-w64 and runs them under Wine, in a Wine prefix of its own.
#   usage: scripts/check-windows-build.sh [BUILD_DIR]     (default build-mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-mingw}
scripts/install-deps.sh windows

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
# No prompts to fetch Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# The prefix is made once, and one Wine server stays up for the whole run, so
# that every test program starts in well under a second.
wineserver --persistent
wine wineboot --init >/dev/null 2>&1

# The program's icon, drawn by a native build (the package's, when it is there),
# so that the cross-build also compiles the program's resource script.
BUILD_TARGET=vk_icons scripts/build.sh build-package -DVK_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
icon=$PWD/build-package/aids/icons/velmkronvex.ico

scripts/build.sh "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVK_WITH_QT=OFF \
    -DVK_WERROR=ON -DVK_GTEST_SOURCE_DIR=/usr/src/googletest -DVK_PREDRAWN_ICON="$icon"
resources=$(find "$build/app" -name 'velmkronvex.rc.res' -print -quit)
[[ -n "$resources" ]] || { echo "the program's resource script was not compiled" >&2; exit 1; }
x86_64-w64-mingw32-objdump -h "$resources" | grep -q '\.rsrc' || { echo "no resources in $resources" >&2; exit 1; }
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
