#!/usr/bin/env bash
# The service's peak RSS and CPU beside a bare QCoreApplication sender, side by
# side for a while (30 s by default) inside a private network namespace.
#   usage: service_bench.sh PROGRAM BARE_SENDER [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 PROGRAM BARE_SENDER [SECONDS]" >&2; exit 2; }
program=$(realpath "$1")
bare=$(realpath "$2")
seconds=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/xdg XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec "$here/../../scripts/in-private-net" python3 -B "$here/service_bench.py" "$program" "$bare" "$seconds"
