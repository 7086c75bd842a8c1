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

scripts/build.sh "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVK_WITH_QT=OFF \
    -DVK_WERROR=ON -DVK_GTEST_SOURCE_DIR=/usr/src/googletest
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
