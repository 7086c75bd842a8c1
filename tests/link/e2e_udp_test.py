"""End to end over UDP, inside a private network namespace: the sender aid
broadcasts for a few seconds while this script receives on the same port.
    usage: e2e_udp_test.py SENDER_AID"""

import socket
import subprocess
import sys
import time

from e2e_common import cadence_faults, order_faults, packet_faults, utc_faults, write_settings

PORT = 47000
RUN_SECONDS = 5


def main():
    aid = sys.argv[1]
    write_settings()
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    receiver.bind(("", PORT))
    receiver.settimeout(0.2)

    sender = subprocess.Popen([aid, "UDP%d" % PORT, str(RUN_SECONDS)], stdout=subprocess.PIPE, text=True)
    received = []  # (arrival time, bytes)
    while sender.poll() is None:
        try:
            data = receiver.recv(4096)
        except socket.timeout:
            continue
        received.append((time.time(), data))
    output = sender.stdout.read()
    print(output)

    faults = []
    if sender.returncode != 0:
        faults.append("sender exit code %d" % sender.returncode)
    if "panel 2: Using UDP:%d\n" % PORT not in output:
        faults.append("panel 2 does not read Using UDP:%d" % PORT)
    faults += cadence_faults([arrival for arrival, _ in received], 6)
    for arrival, data in received:
        faults += packet_faults(data)
        if len(data) == 50:
            faults += utc_faults(arrival, data)
    faults += order_faults([data[9] for _, data in received if len(data) > 9])

    print("%d datagrams received" % len(received))
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
