#!/usr/bin/env python3
"""Starts the real program offscreen with a prepared settings store, receives
its UDP broadcasts, asks it to terminate and checks what it saved.

Runs only inside a private network namespace (loopback only)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

PORT = 5077


def checksum_ok(packet):
    return sum(packet) % 256 == 0


def main():
    program = sys.argv[1]
    config = rig.folder("vk-e2e-")
    conf_path = os.path.join(config, "VelmKronvex-M.conf")
    with open(conf_path, "w") as f:
        f.write("[Settings]\n"
                "TimeWarn=False\n"
                "ClockNumberHistory=1-2\\t5\n"
                "Group-A=1-2\\t8\\t30\\tLOBBY\\t01:30:00\n"
                "Group-B=2\\t0\\t0\\tTAKEN\\t0\n"
                "Group-C=5\\t13\\t10\\t\\t0\n")

    receiver = rig.udp_receiver(PORT)
    started = time.time()
    proc = subprocess.Popen([program, "udp%d" % PORT], env=rig.offscreen(config))
    try:
        # Nine packets, three rounds, or a deadline that only a stalled program reaches.
        received = rig.receive(receiver, 30.0, count=9)
    finally:
        rc, _ = rig.stop(proc)
    packets = [data for _, data in received]
    first_arrival = received[0][0] - started if received else None

    failures = []
    if rc != 0:
        failures.append("exit code %s" % rc)
    clocks = [p[9] for p in packets]
    if len(packets) < 6:
        failures.append("too few packets: %r" % clocks)
    # B's clock 2 belongs to A, which lists it first: B has no clock left.
    expected = [1, 2, 5] * (len(packets) // 3 + 1)
    if clocks != expected[:len(clocks)]:
        failures.append("clock order %r" % clocks)
    for p in packets:
        if len(p) != 50 or not checksum_ok(p) or p[0] != 41:
            failures.append("bad packet %s" % p.hex())
            break
    lobby = [p for p in packets if p[9] in (1, 2)]
    if lobby and (lobby[0][10], lobby[0][11], bytes(lobby[0][12:32]), lobby[0][32], lobby[0][33]) != (
            27, 30, b"       LOBBY        ", 0x18, 0x15):
        failures.append("group A packet %s" % lobby[0].hex())
    five = [p for p in packets if p[9] == 5]
    if five and (five[0][10], five[0][11]) != (0, 10):
        failures.append("group C packet %s" % five[0].hex())
    # The splash stays at least one second before anything is sent.
    if first_arrival is not None and first_arrival < 1.0:
        failures.append("first packet after %.2f s" % first_arrival)

    with open(conf_path) as f:
        saved = f.read()
    for key in ("MainLeft=", "MainTop="):
        if key not in saved:
            failures.append("window setting %s not saved:\n%s" % (key, saved))
    if "Group-B=2\\t0\\t0\\tTAKEN\\t0" not in saved:
        failures.append("group B's stored record changed:\n%s" % saved)

    if failures:
        return rig.report(failures)
    print("%d packets to clocks %r; settings saved" % (len(packets), clocks[:6]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
