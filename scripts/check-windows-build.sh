#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows with MinGW-w64 and the Qt kit,
# makes its installer, and proves both under Wine, in one Wine session with a
# fresh prefix, on a private X display (Xvfb), inside a private network
# namespace and with every /dev/ttyS* made /dev/null (scripts/wine-sandbox):
#   - the installer, run silently, and the silent uninstall
#     (tests/windows/installed_program_check.py tells every step);
#   - the installed programs: --version, UDP packets checked by the installed
#     line monitor, the main window's client size and picture
#     (BUILD_DIR/artifacts/main-window.png), an Apply in the registry and read
#     back after a restart, the end of a session, the console tools;
#   - every test of the build: the Qt-free tests and the Qt tests that need no
#     display (offscreen).
#   usage: scripts/check-windows-build.sh [BUILD_DIR]     (default build-windows)
#   VK_QT_KIT=FILE names the Qt kit (see scripts/build-windows-installer.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != "--in-sandbox" ]]; then
    build=${1:-build-windows}
    # Only what the checks run: the programs, the installer, the test programs.
    scripts/build-windows-installer.sh "$build" vk_windows_checks
    exec scripts/wine-sandbox "$0" --in-sandbox "$build"
fi
build=$2

installer=$(find "$build" -maxdepth 1 -name 'VelmKronvex-M-*-win64.exe' -newer "$build/velmkronvex.exe" -print -quit)
[[ -n "$installer" ]] || { echo "check-windows-build: no installer in $build" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Debian's Wine server makes its socket folder under TMPDIR (wine-XXXXXX); in
# the work folder it goes with the rest.
mkdir "$work/tmp"
export TMPDIR=$work/tmp
# No prompts to fetch Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=""
cleanup() {
    # The Wine server's folder is named after the prefix's device and inode.
    local server=""
    [[ -d "$WINEPREFIX" ]] && server=$(stat -c 'server-%d-%i' "$WINEPREFIX" |
        awk -F- '{ printf "server-%x-%x", $2, $3 }')
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
    [[ -z "$server" ]] || rm -rf "/tmp/.wine-$(id -u)/$server"
    rmdir "/tmp/.wine-$(id -u)" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X display: Xvfb picks a free number and writes it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "check-windows-build: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The prefix is made once, and one Wine server stays up for the whole run, so
# that every program starts in about a second. Nothing Wine starts keeps this
# script's output open.
mkdir -p "$WINEPREFIX"
wineserver --persistent
wine wineboot --init >/dev/null 2>&1 </dev/null
# Wine links COM numbers to the host's serial devices; here they lead to
# /dev/null, and no test needs them.
rm -f "$WINEPREFIX"/dosdevices/com*

# Qt's offscreen platform finds no fonts of its own on Windows: the tests get
# the DejaVu faces the native build measures with (wine-run passes QT_* on).
export QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu

failures=0
echo "== The installer and the installed programs under Wine"
python3 -B tests/windows/installed_program_check.py "$installer" "$build/wine-run $build/vk_window_probe.exe" \
    "$build/artifacts" build-package/monitor/velmkronvex-monitor </dev/null || failures=$((failures + 1))

echo "== The tests under Wine"
# A window under Wine is activated a little later than on a desktop of its own:
# a test that fails once is run again, and fails the check only when it fails again.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2 </dev/null || failures=$((failures + 1))
exit $((failures > 0))
