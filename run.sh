#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the argument
# given (for example COM3 or UDP5000; COM1 when there is none).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
program=build/app/velmkronvex
if [[ ! -x "$program" ]]; then
    echo "The program window is not built yet: only its libraries and tests exist so far." >&2
    exit 1
fi
exec "$program" "$@"
