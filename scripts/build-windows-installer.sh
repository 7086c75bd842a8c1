#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows with MinGW-w64 and the Qt kit
# (Qt 6 built as MinGW DLLs, packed as a .tar.xz; unpacked into the build
# tree), and makes its NSIS installer, BUILD_DIR/VelmKronvex-M-<version>-win64.exe.
# Nothing is downloaded: a missing kit ends the build with a message.
#   usage: scripts/build-windows-installer.sh [BUILD_DIR [TARGET...]]
#          (default build-windows and the target vk_windows_installer)
#   VK_QT_KIT=FILE  the kit (default: ../shared/kits/qt-6.4.2-mingw-w64.tar.xz,
#                   beside the repository)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
shift || true
targets=${*:-vk_windows_installer}

kit=${VK_QT_KIT:-../shared/kits/qt-6.4.2-mingw-w64.tar.xz}
if [[ ! -f "$kit" ]]; then
    echo "build-windows-installer: the Qt kit for Windows is missing: $kit" >&2
    echo "Give its place with VK_QT_KIT=FILE (a qt-<version>-mingw-w64.tar.xz); nothing is downloaded." >&2
    exit 1
fi
kit=$(realpath "$kit")

scripts/install-deps.sh windows
# The program's icon is drawn by a native build (what a cross-build makes
# does not run here); the Debian package's build has it, and the line monitor
# that reads a serial line's Linux end in the checks.
BUILD_TARGET="vk_icons velmkronvex-monitor" scripts/build.sh build-package -DVK_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
# The native build's optimisation without its debug information: the
# installed programs are stripped, and it would only slow the cross-build down.
BUILD_TYPE=${BUILD_TYPE:-Release} BUILD_TARGET="$targets" scripts/build.sh "$build" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DVK_WERROR=ON -DVK_QT_KIT="$kit" -DVK_PREDRAWN_ICON="$PWD/build-package/aids/icons/velmkronvex.ico" \
    -DVK_GTEST_SOURCE_DIR=/usr/src/googletest
