"""End to end over a serial line: a socat pty pair stands for the port and
the clock network. The near pty is mapped to COM7 in the settings; this
script reads the far pty, checks the line settings of the near one while
the sender holds it, and then takes the pair away under the sender.
    usage: e2e_serial_test.py SENDER_AID"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_common import PACKET_SIZE, cadence_faults, order_faults, packet_faults, write_settings

RUN_SECONDS = 12
# Reading stops after this many whole packets, or at the deadline; the rest of
# the run is for the device going away under the sender.
WANTED_PACKETS = 9
READ_SECONDS = RUN_SECONDS - 4


def wait_for(path, seconds):
    deadline = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > deadline:
            return False
        time.sleep(0.05)
    return True


def main():
    aid = sys.argv[1]
    if shutil.which("socat") is None:
        print("socat not found: test skipped")
        return 77
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        near = os.path.join(folder, "com7")
        far = os.path.join(folder, "clocks")
        socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far],
                                 stderr=subprocess.DEVNULL)
        try:
            if not (wait_for(near, 5) and wait_for(far, 5)):
                print("socat made no pty pair")
                return 1
            write_settings("SerialDevice-COM7=%s\n" % near)
            reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
            sender = subprocess.Popen([aid, "COM7", str(RUN_SECONDS)], stdout=subprocess.PIPE, text=True)

            data = b""
            arrivals = []
            started = time.time()
            line = None
            while time.time() - started < READ_SECONDS and len(data) < WANTED_PACKETS * PACKET_SIZE:
                try:
                    chunk = os.read(reader, 4096)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                before = len(data) // PACKET_SIZE
                data += chunk
                arrivals += [time.time()] * (len(data) // PACKET_SIZE - before)
                # The port is surely open once bytes came through it.
                if line is None:
                    line = subprocess.run(["stty", "-F", near, "-a"], capture_output=True, text=True)
            os.close(reader)

            # The device goes away while the sender runs.
            socat.terminate()
            socat.wait(5)
            output, _ = sender.communicate(timeout=RUN_SECONDS + 10)
        finally:
            if socat.poll() is None:
                socat.kill()
                socat.wait()
    print(output)

    if sender.returncode != 0:
        faults.append("sender exit code %d" % sender.returncode)
    if "panel 2: Using COM7\n" not in output:
        faults.append("panel 2 does not read Using COM7")
    if "panel 1: Sending Failed to Clock Number " not in output:
        faults.append("the lost device was not shown in panel 1")

    # The device's termios as the sender's own descriptor sees it, and, where
    # the port's exclusive lock lets another process in (root), as stty sees it.
    if "serial line: speed 9600 cs8 -parenb -cstopb -crtscts -opost\n" not in output:
        faults.append("the sender's serial line is not 9600 8N1 raw")
    if line is not None and line.returncode == 0:
        words = line.stdout.replace(";", " ").split()
        print("stty:", line.stdout.splitlines()[0])
        if "speed 9600 baud" not in line.stdout:
            faults.append("stty speed: " + line.stdout.splitlines()[0])
        for flag in ("cs8", "-parenb", "-cstopb", "-crtscts", "-opost"):
            if flag not in words:
                faults.append("stty: line setting %s missing" % flag)
    elif os.geteuid() == 0 or line is None:
        faults.append("stty could not read the line settings: %s" % (line.stderr if line else "not run"))
    else:
        print("stty could not open the held port (exclusive, not root): %s" % line.stderr.strip())

    whole = len(data) // PACKET_SIZE
    if len(data) % PACKET_SIZE != 0:
        faults.append("%d bytes: not whole packets" % len(data))
    faults += cadence_faults(arrivals, 6)
    packets = [data[i * PACKET_SIZE:(i + 1) * PACKET_SIZE] for i in range(whole)]
    for packet in packets:
        faults += packet_faults(packet)
    faults += order_faults([packet[9] for packet in packets])

    print("%d packets read" % whole)
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
