#!/usr/bin/env python3
"""The line monitor on a serial line: a socat pty pair stands for the line.
This script writes time-set packets into one end with noise, cut packets and
a mis-summed packet between them; the monitor reads the other end with
--json and must find every packet again and report each piece of noise as
what it is. A device that does not exist gives a message and exit code 1;
--version prints what the other programs print.
    usage: monitor_e2e_serial.py MONITOR"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402


def packet(clock, text=b"LOBBY", zone=27, daylight=30, duration=5400, command=0, when=None):
    """A time-set packet as the program builds it."""
    t = time.gmtime(when if when is not None else time.time())
    data = bytearray(50)
    data[0] = 41
    data[1:7] = bytes([t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year - 1984])
    data[8], data[9], data[10], data[11] = command, clock, zone, daylight
    lead = (20 - len(text)) // 2
    data[12:32] = (b" " * lead + text).ljust(20, b" ")[:20]
    data[32:35] = (duration & 0xFFFFFF).to_bytes(3, "little")
    data[49] = (-sum(data)) % 256
    return bytes(data)


def main():
    monitor = sys.argv[1]
    if not rig.have_socat():
        print("socat not found: test skipped")
        return 77
    faults = []

    missing = subprocess.run([monitor, "/nonexistent/ttyVK9"], capture_output=True, text=True, timeout=20)
    if missing.returncode != 1 or "/nonexistent/ttyVK9" not in missing.stderr:
        faults.append("missing device: exit %d, %r" % (missing.returncode, missing.stderr))

    version = subprocess.run([monitor, "--version"], capture_output=True, text=True, timeout=20)
    if version.returncode != 0 or version.stdout != "VelmKronvex-M 2.1\n":
        faults.append("--version: exit %d, %r %r" % (version.returncode, version.stdout, version.stderr))

    mis_summed = bytearray(packet(3))
    mis_summed[49] ^= 0x5A
    noise = b"\xff\x00\x29\x13\x29\x07"
    # What goes on the line, and what the monitor must make of it.
    line = [
        (packet(1), ("packet", 1, True)),
        (noise, ("noise", 6)),
        (packet(2), ("packet", 2, True)),
        (packet(4)[:20], ("partial", 20)),
        (packet(5, text=b"HALL 2", zone=1, daylight=16), ("packet", 5, True)),
        (bytes(mis_summed), ("packet", 3, False)),
        (b"\x55" * 70, ("noise", 70)),
        (packet(1), ("packet", 1, True)),
    ]
    tail = packet(2)[:31]  # cut short, then the line goes quiet

    with rig.pty_pair(rig.folder(), "com") as (near, far):
        listener = subprocess.Popen([monitor, far, "--json", "--summary", "--seconds", "4"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(0.5)
        writer = os.open(near, os.O_WRONLY | os.O_NOCTTY)
        for data, _ in line:
            os.write(writer, data)
            time.sleep(0.03)
        os.write(writer, tail)
        os.close(writer)
        output, errors = listener.communicate(timeout=30)

    objects = []
    for text in output.splitlines():
        try:
            objects.append(json.loads(text))
        except ValueError:
            faults.append("not JSON: %r" % text)
    if listener.returncode != 0:
        faults.append("monitor exit code %d: %s" % (listener.returncode, errors))

    reported = []
    for o in objects:
        if o["kind"] == "packet":
            reported.append(("packet", o["clock"], o["valid"]))
            if o["clock"] == 3 and o["faults"] != ["checksum"]:
                faults.append("mis-summed packet reported with %r" % o["faults"])
        elif o["kind"] in ("noise", "partial"):
            reported.append((o["kind"], o["size"]))
    expected = [item for _, item in line] + [("partial", 31)]
    if reported != expected:
        faults.append("reported %r\nexpected %r" % (reported, expected))
    summary = [o for o in objects if o["kind"] == "summary"]
    if not summary or (summary[0]["packets"], summary[0]["bad_packets"], summary[0]["noise_runs"],
                       summary[0]["partial_packets"], summary[0]["skipped_bytes"]) != (5, 1, 2, 2, 6 + 20 + 70 + 31):
        faults.append("summary %r" % summary)

    print(output)
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
