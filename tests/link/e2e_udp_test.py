"""End to end over UDP, inside a private network namespace: the sender aid
broadcasts for a few seconds while this script receives on the same port.
    usage: e2e_udp_test.py SENDER_AID"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import cadence_faults, order_faults, packet_faults, utc_faults, write_settings  # noqa: E402
import rig  # noqa: E402

PORT = 47000
RUN_SECONDS = 5


def main():
    aid = sys.argv[1]
    write_settings()
    receiver = rig.udp_receiver(PORT)

    sender = subprocess.Popen([aid, "UDP%d" % PORT, str(RUN_SECONDS)], stdout=subprocess.PIPE, text=True)
    # (arrival time, bytes) until the sender ends.
    received = rig.receive(receiver, RUN_SECONDS + 30, done=lambda: sender.poll() is not None)
    output = sender.communicate(timeout=10)[0]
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
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
