#!/usr/bin/env bash
# The shipped system unit, with its program path pointed at the built (or
# unpacked) program, passes `systemd-analyze verify` as an instance
# (velmkronvex@UDP5000) and `systemd-analyze security --offline=true` rates it
# 2.0 or lower; the sysusers.d file makes the system user velmkronvex, a member
# of dialout, in a copy of /etc.
#   usage: system_unit_test.sh UNIT SYSUSERS PROGRAM [MANPATH]
# MANPATH: where the unit's manual page can be found; without it the
# Documentation= pages are not looked up. Exits 77 (skipped) where
# systemd-analyze is missing or cannot run here.
set -u
unit=$1 sysusers=$2 program=$3 manpath=${4:-}
command -v systemd-analyze >/dev/null || { echo "systemd-analyze not found: test skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units"
printf '[Service]\nExecStart=/bin/true\n' > "$work/units/probe.service"
if ! systemd-analyze verify --man=no "$work/units/probe.service" >/dev/null 2>&1; then
    echo "systemd-analyze verify cannot run here: test skipped"
    exit 77
fi

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

grep -q '^ExecStart=velmkronvex --service --system $VELMKRONVEX_OPTIONS %I$' "$unit" ||
    fault "ExecStart is not the system service"
instance="$work/units/velmkronvex@UDP5000.service"
sed "s|^ExecStart=velmkronvex |ExecStart=$program |" "$unit" > "$instance"
grep -q "^ExecStart=$program --service --system" "$instance" || fault "program path not replaced"

man=(--man=no)
if [[ -n "$manpath" ]]; then
    export MANPATH=$manpath
    man=()
fi
systemd-analyze verify "${man[@]}" "$instance" || fault "the unit does not verify"

report=$(systemd-analyze security --offline=true "$instance" 2>&1)
exposure=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' <<<"$report")
echo "systemd-analyze security --offline=true: $exposure"
if [[ -z "$exposure" ]]; then
    fault "no exposure level: $report"
elif ! awk -v level="$exposure" 'BEGIN { exit !(level <= 2.0) }'; then
    fault "exposure level $exposure, above 2.0: $(grep '✗' <<<"$report")"
fi

if command -v systemd-sysusers >/dev/null; then
    mkdir -p "$work/root/etc"
    printf 'root:x:0:0:root:/root:/bin/sh\n' > "$work/root/etc/passwd"
    printf 'root:x:0:\ndialout:x:20:\n' > "$work/root/etc/group"
    systemd-sysusers --root="$work/root" "$sysusers" || fault "systemd-sysusers refused $sysusers"
    grep -q '^velmkronvex:x:[0-9]*:[0-9]*:VelmKronvex-M clock sender:/var/lib/velmkronvex:' "$work/root/etc/passwd" ||
        fault "no system user velmkronvex: $(cat "$work/root/etc/passwd")"
    grep -q '^velmkronvex:x:[0-9]*:$' "$work/root/etc/group" || fault "no group velmkronvex"
    grep -q '^dialout:x:20:velmkronvex$' "$work/root/etc/group" || fault "velmkronvex is not in dialout"
else
    echo "systemd-sysusers not found: the sysusers.d file is not checked"
fi
((faults == 0)) || exit 1
echo "system unit and sysusers.d file verified"
