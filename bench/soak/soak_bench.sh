#!/usr/bin/env bash
# Soak run: the whole program sends over UDP inside a private network
# namespace for a given time (30 minutes by default) while an independent
# receiver checks every packet; prints packet and memory figures.
#   usage: soak_bench.sh PROGRAM [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [SECONDS]" >&2; exit 2; }
program=$(realpath "$1")
seconds=${2:-1800}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run VELMKRONVEX_LOCK_DIR=$work/run
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$here/../../scripts/in-private-net" python3 -B "$here/soak_bench.py" "$program" "$seconds"
