#!/usr/bin/env bash
# Installs what is missing, builds only the program (no tests, benchmarks or
# aids) in a folder of its own, and starts it with the argument given (for
# example COM3 or UDP5000; COM1 when there is none).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD_TARGET=velmkronvex scripts/build.sh build-run -DBUILD_TESTING=OFF
exec build-run/app/velmkronvex "$@"
