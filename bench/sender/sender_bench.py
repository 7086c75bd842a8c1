"""Receiver side of the sender benchmark; runs inside the private namespace.
    usage: sender_bench.py SENDER_AID SECONDS"""

import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import rig  # noqa: E402

PORT = 47001
TICK_MS = 333.0


def main():
    aid, seconds = sys.argv[1], int(sys.argv[2])
    rig.write_settings(groups="Group-A=1-10\\t8\\t30\\tLOBBY\\t01:30:00\n"
                              "Group-C=20-25\\t15\\t16\\tHALL 2\\t0\n")

    receiver = rig.udp_receiver(PORT)
    sender = subprocess.Popen(["/usr/bin/time", "-v", aid, "UDP%d" % PORT, str(seconds)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # (receiver's clock, packet) until the sender ends.
    arrivals = rig.receive(receiver, seconds + 60, done=lambda: sender.poll() is not None)
    report = sender.communicate()[1]

    def figure(label):
        match = re.search(re.escape(label) + r": *(\S+)", report)
        return match.group(1) if match else "?"

    gaps = [(b[0] - a[0]) * 1000.0 for a, b in zip(arrivals, arrivals[1:])]
    deviations = [abs(gap - TICK_MS) for gap in gaps]
    right_second = sum(1 for arrival, data in arrivals if len(data) == 50 and rig.packet_utc(data) == int(arrival))
    cpu = float(figure("User time (seconds)")) + float(figure("System time (seconds)"))

    print("run:                         %d s, UDP port %d, 16 clocks in 2 groups" % (seconds, PORT))
    print("packets received:            %d (%.2f per second)" % (len(arrivals), len(arrivals) / seconds))
    if deviations:
        print("inter-arrival deviation:     median %.3f ms, p99 %.3f ms, max %.3f ms"
              % (statistics.median(deviations), rig.percentile(deviations, 0.99), max(deviations)))
        print("mean inter-arrival:          %.3f ms" % statistics.mean(gaps))
    if arrivals:
        print("UTC second right on arrival: %.2f %%" % (100.0 * right_second / len(arrivals)))
    print("sender CPU time:             %.2f s (%.3f %% of one core)" % (cpu, 100.0 * cpu / seconds))
    print("sender peak memory:          %s kB resident" % figure("Maximum resident set size (kbytes)"))
    return 0 if arrivals else 1


if __name__ == "__main__":
    sys.exit(main())
