#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when one is missing.
#   usage: scripts/install-deps.sh [packaging] [windows]
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-serialport-dev libgl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    socat iproute2 util-linux procps python3 ccache tzdata
    systemd desktop-file-utils
    fonts-dejavu-core fonts-dejavu-extra
    clang libclang-rt-14-dev clang-format
)

# Further groups, named as arguments: `packaging` for the Debian package and
# its checks, `windows` for the MinGW-w64 cross-build and Wine to run it.
for group in "$@"; do
    case "$group" in
    packaging) packages+=(dpkg-dev file desktop-file-utils appstream man-db gzip xvfb xdotool lintian prometheus) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 qt6-base-dev-tools wine wine64 nsis xvfb xz-utils) ;;
    *) echo "install-deps.sh: unknown group '$group' (packaging, windows)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
