#!/usr/bin/env bash
# The shipped user unit, with its program path pointed at the built program,
# passes `systemd-analyze --user verify` as an instance (velmkronvex@UDP5000).
# The autostart example is checked by desktop-file-validate where it is installed.
#   usage: systemd_unit_test.sh UNIT_TEMPLATE DESKTOP_FILE PROGRAM
# Exits 77 (skipped) where systemd-analyze is missing or cannot run here.
set -u
unit=$1 desktop=$2 program=$3
command -v systemd-analyze >/dev/null || { echo "systemd-analyze not found: test skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/units"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run

# A unit that is surely good tells whether systemd-analyze works here at all.
printf '[Service]\nExecStart=/bin/true\n' > "$work/units/probe.service"
if ! systemd-analyze --user verify "$work/units/probe.service" >/dev/null 2>&1; then
    echo "systemd-analyze --user verify cannot run here: test skipped"
    exit 77
fi

grep -q '^ExecStart=velmkronvex --service $VELMKRONVEX_OPTIONS %I$' "$unit" || { echo "FAULT: ExecStart is not the service"; exit 1; }
instance="$work/units/velmkronvex@UDP5000.service"
sed "s|^ExecStart=velmkronvex |ExecStart=$program |" "$unit" > "$instance"
grep -q "^ExecStart=$program --service \$VELMKRONVEX_OPTIONS %I$" "$instance" || { echo "FAULT: program path not replaced"; exit 1; }
if ! systemd-analyze --user verify "$instance"; then
    echo "FAULT: the unit does not verify"
    exit 1
fi
if command -v desktop-file-validate >/dev/null && ! desktop-file-validate "$desktop"; then
    echo "FAULT: the autostart example is not a valid desktop entry"
    exit 1
fi
echo "unit and autostart example verified"
