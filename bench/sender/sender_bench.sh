#!/usr/bin/env bash
# Runs the sender over UDP inside a private network namespace for a while
# (60 s by default) and prints what a receiver on the same port saw, with the
# sender's CPU time and peak memory.
#   usage: sender_bench.sh SENDER_AID [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 SENDER_AID [SECONDS]" >&2; exit 2; }
aid=$(realpath "$1")
seconds=${2:-60}
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time not found (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/xdg
"$here/../../scripts/in-private-net" python3 -B "$here/sender_bench.py" "$aid" "$seconds"
