#!/usr/bin/env bash
# Builds the Debian package without tests, unpacks it into a temporary root and
# checks what an installed program needs: its files and their validators, its
# dependencies, lintian without errors, no build paths inside, --version
# offscreen, and a few seconds of UDP broadcasts received inside a private
# network namespace.
#   usage: scripts/check-package.sh [BUILD_DIR]     (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build-package}

scripts/install-deps.sh packaging
scripts/build.sh "$build" -DVK_WERROR=ON -DBUILD_TESTING=OFF
rm -f "$build"/velmkronvex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/velmkronvex_*.deb)
echo "package: $deb"

root=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$root" "$scratch"' EXIT
dpkg-deb -x "$deb" "$root"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Exactly the installed files; nothing built for tests, benchmarks or aids.
expected="usr/bin/velmkronvex
usr/bin/velmkronvex-monitor
usr/libexec/velmkronvex/velmkronvex-service
usr/lib/systemd/system/velmkronvex@.service
usr/lib/systemd/user/velmkronvex@.service
usr/lib/sysusers.d/velmkronvex.conf
usr/sbin/velmkronvex-mfg-password
usr/share/applications/example.velmora.VelmKronvexM.desktop
usr/share/doc/velmkronvex/changelog.gz
usr/share/doc/velmkronvex/copyright
usr/share/doc/velmkronvex/examples/velmkronvex-autostart.desktop
$(for size in 16 22 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/velmkronvex.png"; done)
usr/share/man/man1/velmkronvex.1.gz
usr/share/man/man1/velmkronvex-monitor.1.gz
usr/share/man/man8/velmkronvex-mfg-password.8.gz
usr/share/metainfo/example.velmora.VelmKronvexM.metainfo.xml
usr/share/velmkronvex/velmkronvex.html"
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[[ "$actual" == "$(sort <<<"$expected")" ]] || fail "package contents differ: $(diff <(sort <<<"$expected") <(echo "$actual") || true)"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6network6 libqt6serialport6 libc6 fonts-dejavu-extra; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Debian's own checks: no errors (warnings and notes are shown, not failed on).
# (Its temporary files go where this script's do, and go with them.)
lintian_out=$(TMPDIR=$scratch lintian --tag-display-limit 0 "$deb" 2>&1) || true
echo "$lintian_out" | grep -v '^N: ' || true
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian: $(grep '^E: ' <<<"$lintian_out" | tr '\n' ' ')"; fi

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entry"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml >/dev/null || fail "AppStream metadata"
for page in "$root"/usr/share/man/man*/*.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
    [[ -z "$warnings" ]] || fail "manual page $(basename "$page"): $warnings"
done
for icon in "$root"/usr/share/icons/hicolor/*/apps/velmkronvex.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file -b "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "icon $icon is not a ${size} PNG"
done

if grep -rlF "$source_dir" "$root" >/dev/null; then
    fail "build paths inside: $(grep -rlF "$source_dir" "$root" | tr '\n' ' ')"
fi

program=$root/usr/bin/velmkronvex
# The line locks in the temporary root too, so that the runs below leave nothing in /run/lock.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" VELMKRONVEX_LOCK_DIR="$root"
version=$("$program" --version) || fail "--version exited $?"
[[ "$version" == "VelmKronvex-M $(dpkg-deb -f "$deb" Version)" ]] || fail "--version printed '$version'"
"$root"/usr/sbin/velmkronvex-mfg-password --help | grep -q '^Usage: velmkronvex-mfg-password ' ||
    fail "password tool --help"
monitor_version=$("$root"/usr/bin/velmkronvex-monitor --version) || fail "monitor --version exited $?"
[[ "$monitor_version" == "$version" ]] || fail "monitor --version printed '$monitor_version'"

# The user unit, pointed at the unpacked program, verifies; the autostart example is a valid entry.
tests/packaging/systemd_unit_test.sh "$root"/usr/lib/systemd/user/velmkronvex@.service \
    "$root"/usr/share/doc/velmkronvex/examples/velmkronvex-autostart.desktop "$program" ||
    [[ $? -eq 77 ]] || fail "systemd user unit"
# The system unit likewise, with its manual page from the package, rated 2.0 or lower; its sysusers.d file.
tests/packaging/system_unit_test.sh "$root"/usr/lib/systemd/system/velmkronvex@.service \
    "$root"/usr/lib/sysusers.d/velmkronvex.conf "$program" "$root/usr/share/man" ||
    [[ $? -eq 77 ]] || fail "systemd system unit"
dpkg-deb -I "$deb" postinst | grep -q '^    systemd-sysusers velmkronvex.conf$' || fail "postinst does not make the system user"

# A real service's metrics file passes promtool (Debian's prometheus package).
metrics_check() {
    local folder
    folder=$(mktemp -d)
    XDG_CONFIG_HOME=$folder XDG_RUNTIME_DIR=$folder "$program" --service --metrics-file "$folder/vk.prom" UDP47090 \
        2>/dev/null &
    local pid=$!
    sleep 3
    kill -TERM "$pid"
    wait "$pid"
    local code=$?
    promtool check metrics <"$folder/vk.prom" && grep -q '^velmkronvex_round_clocks{link="UDP47090"} 0$' "$folder/vk.prom"
    local checked=$?
    rm -rf "$folder"
    [[ $code -eq 0 && $checked -eq 0 ]]
}
export -f metrics_check
export program
command -v promtool >/dev/null || fail "promtool not found (Debian package prometheus)"
scripts/run-private-net-test bash -c metrics_check || fail "metrics file (exit $?)"

# The unpacked program sends over UDP; the receiver checks the packets.
scripts/run-private-net-test python3 -B tests/app/program_e2e.py "$program" || fail "UDP run (exit $?)"
# Help Topics finds the document from the unpacked prefix, not from the system's data folders.
scripts/run-private-net-test scripts/check-help-topics.sh "$program" || fail "Help Topics (exit $?)"

if ((failures)); then
    echo "package check: $failures failed" >&2
    exit 1
fi
echo "package check: all held"
