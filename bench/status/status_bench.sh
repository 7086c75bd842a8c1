#!/usr/bin/env bash
# Runs two senders over UDP side by side inside a private network namespace,
# one with the clock status window open and one without, for a while (60 s by
# default), and compares their cadence and CPU time.
#   usage: status_bench.sh STATUS_BENCH_AID [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 STATUS_BENCH_AID [SECONDS]" >&2; exit 2; }
aid=$(realpath "$1")
seconds=${2:-60}
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time not found (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/xdg XDG_RUNTIME_DIR=$work/run VELMKRONVEX_LOCK_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$here/../../scripts/in-private-net" python3 -B "$here/status_bench.py" "$aid" "$seconds"
