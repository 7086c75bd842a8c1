"""Receiver side of the status window benchmark; runs inside the private namespace.
Two senders run at the same time on two ports, over all 100 clocks: one with
the clock status window open (and refreshing), one without.
    usage: status_bench.py STATUS_BENCH_AID SECONDS"""

import os
import re
import selectors
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import rig  # noqa: E402

TICK_MS = 333.0
# What the open status window may cost beyond the sender alone, in % of a core.
WINDOW_BUDGET_PERCENT = 0.2
RUNS = (("window closed", 47011, []), ("window open", 47012, ["--window"]))


def main():
    aid, seconds = sys.argv[1], int(sys.argv[2])
    rig.write_settings(groups="Group-A=0-49\\t8\\t30\\tLOBBY\\t01:30:00\n"
                              "Group-C=50-99\\t15\\t16\\tHALL 2\\t0\n")

    selector = selectors.DefaultSelector()
    arrivals = {}
    senders = {}
    for name, port, extra in RUNS:
        receiver = rig.udp_receiver(port)
        receiver.setblocking(False)
        selector.register(receiver, selectors.EVENT_READ, name)
        arrivals[name] = []
    for name, port, extra in RUNS:
        senders[name] = subprocess.Popen(["/usr/bin/time", "-v", aid, "UDP%d" % port, str(seconds)] + extra,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    while any(p.poll() is None for p in senders.values()):
        for key, _ in selector.select(timeout=0.5):
            while True:
                try:
                    data = key.fileobj.recv(4096)
                except BlockingIOError:
                    break
                arrivals[key.data].append((time.time(), data))

    print("run: %d s, two senders side by side, 100 clocks each, one tick per 333 ms" % seconds)
    figures = {}
    for name, _, _ in RUNS:
        output, report = senders[name].communicate()
        cpu = sum(float(re.search(re.escape(label) + r": *(\S+)", report).group(1))
                  for label in ("User time (seconds)", "System time (seconds)"))
        memory = re.search(r"Maximum resident set size \(kbytes\): *(\S+)", report).group(1)
        refreshes = re.search(r"refreshes (\d+)", output)
        steady = re.search(r"steady cpu (\S+) s over (\d+) ms", output)
        steady_share = 100.0 * float(steady.group(1)) / (int(steady.group(2)) / 1000.0) if steady else float("nan")
        got = arrivals[name]
        gaps = [(b[0] - a[0]) * 1000.0 for a, b in zip(got, got[1:])]
        deviations = [abs(gap - TICK_MS) for gap in gaps] or [float("nan")]
        figures[name] = (len(got), statistics.mean(gaps) if gaps else float("nan"),
                         statistics.median(deviations), rig.percentile(deviations, 0.99), cpu, memory, steady_share)
        print("%-14s packets %5d  mean gap %8.3f ms  deviation median %6.3f ms p99 %7.3f ms  "
              "CPU %6.2f s (%5.2f %% of a core; after start-up %5.3f %%)  peak %s kB  window refreshes %s"
              % (name, len(got), figures[name][1], figures[name][2], figures[name][3], cpu,
                 100.0 * cpu / seconds, steady_share, memory, refreshes.group(1) if refreshes else "?"))
    closed, opened = figures["window closed"], figures["window open"]
    print("open vs closed: packets %+.1f %%, mean gap %+.2f %%, median deviation %+.3f ms, "
          "CPU after start-up %.3f vs %.3f %% of a core"
          % (100.0 * (opened[0] - closed[0]) / max(closed[0], 1), 100.0 * (opened[1] - closed[1]) / closed[1],
             opened[2] - closed[2], opened[6], closed[6]))
    extra = opened[6] - closed[6]
    print("the open window costs %+.3f %% of a core (budget %.1f %%): %s"
          % (extra, WINDOW_BUDGET_PERCENT, "within" if extra <= WINDOW_BUDGET_PERCENT else "OVER"))
    return 0 if closed[0] and opened[0] else 1


if __name__ == "__main__":
    sys.exit(main())
