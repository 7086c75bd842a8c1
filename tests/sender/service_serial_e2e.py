#!/usr/bin/env python3
"""The sender without windows recovers when its serial device appears: COM7
is mapped to a pty path that socat creates only after the service started.
    usage: service_serial_e2e.py PROGRAM"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import CYCLE, PACKET_SIZE, packet_faults, write_settings  # noqa: E402
import rig  # noqa: E402


def main():
    program = sys.argv[1]
    if not rig.have_socat():
        print("socat not found: test skipped")
        return 77
    os.environ.pop("DISPLAY", None)
    os.environ["XDG_RUNTIME_DIR"] = rig.folder("vk-run-")
    faults = []
    folder = rig.folder()
    near = os.path.join(folder, "com7")
    write_settings("TimeWarn=False\nSerialDevice-COM7=%s\n" % near)
    service = subprocess.Popen([program, "--service", "COM7"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    pair = None
    data = b""
    try:
        # Two attempts fail before the device is there.
        time.sleep(6)
        if service.poll() is not None:
            faults.append("the service ended while the device was missing")
        pair = rig.PtyPair(folder, "com7")
        data = rig.read_line(pair.far, 15, 6 * PACKET_SIZE)
    finally:
        code, log = rig.stop(service)
        if code == "hung":
            faults.append("the service did not end on SIGTERM")
        if pair is not None:
            pair.close()
    print(log)

    packets = [data[i:i + PACKET_SIZE] for i in range(0, len(data) - PACKET_SIZE + 1, PACKET_SIZE)]
    if len(packets) < 6:
        faults.append("only %d packets after the device appeared" % len(packets))
    for packet in packets:
        faults += packet_faults(packet)
    # The cycle ran on while nothing was sent: it goes on from where it is.
    clocks = [packet[9] for packet in packets]
    if clocks and clocks[0] in CYCLE:
        start = CYCLE.index(clocks[0])
        if clocks != [CYCLE[(start + i) % len(CYCLE)] for i in range(len(clocks))]:
            faults.append("clock order %s" % clocks)
    if service.returncode != 0:
        faults.append("service exit code %s" % service.returncode)
    failed = 'Comm Port "COM7" cannot be opened\n'
    if log.count(failed) != 1:
        faults.append("the missing device was logged %d times" % log.count(failed))
    if "Trying again every 5 s" not in log:
        faults.append("the retry was not logged")
    if log.count("Sending: Using COM7") != 1:
        faults.append("the recovery was not logged once")
    if log.find(failed) > log.find("Sending: Using COM7"):
        faults.append("the log is out of order")

    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
