#!/usr/bin/env bash
# Configures and builds into build/ (or the directory given as $1); further
# arguments go to CMake. BUILD_TARGET="name..." builds those targets alone.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
launcher=()
if command -v ccache >/dev/null; then
    # Paths below the source tree are hashed relative to it, so clones and worktrees share the cache.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@" >/dev/null
target=()
# shellcheck disable=SC2206  # the names are split at blanks on purpose
[[ -z "${BUILD_TARGET:-}" ]] || target=(--target $BUILD_TARGET)
cmake --build "$dir" -j"$(nproc)" "${target[@]}"
