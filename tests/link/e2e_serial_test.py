"""End to end over a serial line: a socat pty pair stands for the port and
the clock network. The near pty is mapped to COM7 in the settings; this
script reads the far pty, checks the line settings of the near one while
the sender holds it, and then takes the pair away under the sender.
    usage: e2e_serial_test.py SENDER_AID"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import PACKET_SIZE, cadence_faults, order_faults, packet_faults, write_settings  # noqa: E402
import rig  # noqa: E402

RUN_SECONDS = 12
# Reading stops after this many whole packets, or at the deadline; the rest of
# the run is for the device going away under the sender.
WANTED_PACKETS = 9
READ_SECONDS = RUN_SECONDS - 4


def main():
    aid = sys.argv[1]
    if not rig.have_socat():
        print("socat not found: test skipped")
        return 77
    faults = []
    with rig.PtyPair(rig.folder(), "com7") as pair:
        near = pair.near
        write_settings("SerialDevice-COM7=%s\n" % near)
        with rig.LineReader(pair.far) as reader:
            sender = subprocess.Popen([aid, "COM7", str(RUN_SECONDS)], stdout=subprocess.PIPE, text=True)
            data = b""
            arrivals = []
            line = None
            for arrival, chunk in reader.chunks(READ_SECONDS, WANTED_PACKETS * PACKET_SIZE):
                before = len(data) // PACKET_SIZE
                data += chunk
                arrivals += [arrival] * (len(data) // PACKET_SIZE - before)
                # The port is surely open once bytes came through it.
                if line is None:
                    line = subprocess.run(["stty", "-F", near, "-a"], capture_output=True, text=True)

        # The device goes away while the sender runs.
        pair.close()
        output, _ = sender.communicate(timeout=RUN_SECONDS + 10)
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
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
