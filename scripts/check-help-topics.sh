#!/usr/bin/env bash
# Opens Help Topics in a program on a private X display, with the system data
# folders pointing at an empty folder, and checks that the help window opens
# (the document was found from the program's own prefix), not the message
# that it is missing. Run inside a private network namespace: the program
# sends UDP while it runs.
#   usage: scripts/check-help-topics.sh PROGRAM [SCREENSHOT.png]
set -euo pipefail
program=$1
shot=${2:-}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/elsewhere
export XDG_RUNTIME_DIR=$work/run VELMKRONVEX_LOCK_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Settings]\nTimeWarn=False\n' >"$XDG_CONFIG_HOME/VelmKronvex-M.conf"

"$program" UDP5098 >"$work/program.log" 2>&1 &
pids+=($!)
main=$(timeout 30 xdotool search --sync --onlyvisible --name "^ VelmKronvex-M from " | head -1) || { echo "no main window:" >&2; cat "$work/program.log" >&2; exit 1; }
sleep 1
[[ -n "$main" ]] || { echo "no main window:" >&2; cat "$work/program.log" >&2; exit 1; }
# The Help... button (6450, 330 twips: 430, 22 pixels, 79 x 22), then the menu's first entry.
xdotool mousemove --window "$main" 469 33 click 1
sleep 1
xdotool key Down Return
if ! timeout 15 xdotool search --sync --onlyvisible --name '^VelmKronvex-M Help$' >/dev/null; then
    [[ -z "$shot" ]] || import -window root "$shot"
    echo "Help Topics did not open the help document; the windows shown:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
    exit 1
fi
sleep 0.5
[[ -z "$shot" ]] || import -window root "$shot"
echo "Help Topics opened the help document"
