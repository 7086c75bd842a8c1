#!/usr/bin/env bash
# Checks by hand, on a virtual desktop with a window manager, that Map chosen
# again from the help menu comes to the front of the main window. Run it
# inside the private network (the program sends UDP) on a desktop, e.g.
#   scripts/in-private-net /work/shared/tools/with-desktop scripts/check-front-on-desktop.sh build
# Prints the topmost and the active window after each step and leaves a
# screenshot in front.png.
set -euo pipefail
build=${1:-build}
export XDG_CONFIG_HOME=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d) QT_QPA_PLATFORM=xcb
printf '[Settings]\nTimeWarn=False\n' > "$XDG_CONFIG_HOME/VelmKronvex-M.conf"
"$build/app/velmkronvex" UDP5000 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 4
main=$(xdotool search --name "VelmKronvex-M from" | head -1)
x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print $4}')
y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/{print $4}')
top() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}'; }
active() { printf '0x%x' "$(xdotool getactivewindow)"; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.8; }
map_from_help_menu() { click $((x + 469)) $((y + 33)); xdotool key Down Down Return; sleep 1.5; }
map_from_help_menu
map=$(printf '0x%x' "$(xdotool search --name "Map of Clock" | head -1)")
echo "main $(printf '0x%x' "$main"), map $map"
echo "map opened:         top $(top), active $(active)"
click $((x + 400)) $((y + 205))  # the status bar
echo "main clicked:       top $(top), active $(active)"
map_from_help_menu
echo "map chosen again:   top $(top), active $(active)"
import -window root front.png
[ "$(top)" = "$map" ] && echo "map is in front" || { echo "map is NOT in front"; exit 1; }
