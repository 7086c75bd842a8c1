#!/usr/bin/env python3
"""The line monitor beside the real program: the program broadcasts to a UDP
port, the monitor listens on it with --json --seconds 5, and what it reports
must be the program's packets: valid, in the sender's order, with each
group's codes, text and duration. The program also writes its log to a file.

Runs only inside a private network namespace (loopback only).
    usage: monitor_e2e_udp.py PROGRAM MONITOR"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import CYCLE, EXPECTED, order_faults, write_settings  # noqa: E402
import rig  # noqa: E402

PORT = 5079
MONITOR_SECONDS = 5


def main():
    program, monitor = sys.argv[1], sys.argv[2]
    write_settings("TimeWarn=False\n")
    log_path = os.path.join(rig.folder("vk-monitor-"), "velmkronvex.log")
    env = rig.offscreen(os.environ["XDG_CONFIG_HOME"])

    listener = subprocess.Popen([monitor, "UDP%d" % PORT, "--json", "--seconds", str(MONITOR_SECONDS), "--summary"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(0.3)
    proc = subprocess.Popen([program, "--log-file", log_path, "udp%d" % PORT], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        output, errors = listener.communicate(timeout=MONITOR_SECONDS + 20)
    finally:
        _, program_errors = rig.stop(proc)
        if listener.poll() is None:
            listener.kill()

    faults = []
    if listener.returncode != 0:
        faults.append("monitor exit code %d: %s" % (listener.returncode, errors))
    objects = []
    for line in output.splitlines():
        try:
            objects.append(json.loads(line))
        except ValueError:
            faults.append("not JSON: %r" % line)
    packets = [o for o in objects if o.get("kind") == "packet"]
    others = [o for o in objects if o.get("kind") not in ("packet", "summary")]
    summary = [o for o in objects if o.get("kind") == "summary"]

    if len(packets) < 6:
        faults.append("only %d packets reported" % len(packets))
    if others:
        faults.append("not packets: %r" % others)
    for p in packets:
        if not p["valid"] or p["faults"]:
            faults.append("invalid packet reported: %r" % p)
            continue
        zone, daylight, text, duration = EXPECTED.get(p["clock"], (None, None, b"", b"\0\0\0"))
        got = (p["zone_code"], p["daylight_code"], p["text"], p["duration"])
        want = (zone, daylight, text.decode("latin-1"), int.from_bytes(duration, "little"))
        if got != want:
            faults.append("clock %d carries %r, expected %r" % (p["clock"], got, want))
        if abs(p["offset_s"]) > 1:
            faults.append("clock %d: time off by %d s" % (p["clock"], p["offset_s"]))
    clocks = [p["clock"] for p in packets]
    faults += order_faults(clocks)
    if len(summary) != 1 or summary[0]["packets"] != len(packets) or summary[0]["bad_packets"] != 0 or \
            sorted(c["clock"] for c in summary[0]["clocks"]) != sorted(CYCLE):
        faults.append("summary %r" % summary)

    # The log: the link's set-up, start and shutdown, on standard error and in the file.
    expected_lines = [
        "velmkronvex.program: Starting VelmKronvex-M 2.1 with the link argument \"udp%d\"" % PORT,
        "velmkronvex.link: UDP link: broadcasts to 255.255.255.255 port %d" % PORT,
        "velmkronvex.program: Shut down",
    ]
    for line in expected_lines:
        if line not in program_errors.splitlines():
            faults.append("standard error lacks %r:\n%s" % (line, program_errors))
    with open(log_path, encoding="utf-8") as f:
        logged = f.read().splitlines()
    for line in expected_lines:
        if not any(entry.endswith(line) for entry in logged):
            faults.append("log file lacks %r:\n%s" % (line, "\n".join(logged)))

    print("%d packets to clocks %r" % (len(packets), clocks[:9]))
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
