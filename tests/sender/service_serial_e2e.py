#!/usr/bin/env python3
"""The sender without windows recovers when its serial device appears: COM7
is mapped to a pty path that socat creates only after the service started.
    usage: service_serial_e2e.py PROGRAM"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "link"))
from e2e_common import CYCLE, PACKET_SIZE, packet_faults, write_settings  # noqa: E402


def wait_for(path, seconds):
    deadline = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > deadline:
            return False
        time.sleep(0.05)
    return True


def main():
    program = sys.argv[1]
    if shutil.which("socat") is None:
        print("socat not found: test skipped")
        return 77
    os.environ.pop("DISPLAY", None)
    os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="vk-run-")
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        near = os.path.join(folder, "com7")
        far = os.path.join(folder, "clocks")
        write_settings("TimeWarn=False\nSerialDevice-COM7=%s\n" % near)
        service = subprocess.Popen([program, "--service", "COM7"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        socat = None
        data = b""
        try:
            # Two attempts fail before the device is there.
            time.sleep(6)
            if service.poll() is not None:
                faults.append("the service ended while the device was missing")
            socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far],
                                     stderr=subprocess.DEVNULL)
            if not (wait_for(near, 5) and wait_for(far, 5)):
                print("socat made no pty pair")
                return 1
            reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
            deadline = time.time() + 15
            while time.time() < deadline and len(data) < 6 * PACKET_SIZE:
                try:
                    data += os.read(reader, 4096)
                except BlockingIOError:
                    time.sleep(0.02)
            os.close(reader)
        finally:
            if service.poll() is None:
                service.send_signal(signal.SIGTERM)
            try:
                _, log = service.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                service.kill()
                _, log = service.communicate()
                faults.append("the service did not end on SIGTERM")
            if socat is not None and socat.poll() is None:
                socat.terminate()
                socat.wait(5)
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

    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
