"""The service's memory and CPU beside a bare Qt sender, side by side in one
run inside the private network namespace: `velmkronvex --service` and a bare
QCoreApplication with one QUdpSocket on a 333 ms QTimer, over the same
seconds. Reports the peak resident set of each running program (VmHWM; the
service's is that of the widget-free program the process became), the CPU
time from the scheduler, and the Qt libraries each one has mapped.
    usage: service_bench.py PROGRAM BARE_SENDER SECONDS"""

import os
import re
import subprocess
import sys
import time

TARGET_RSS = 1.3
TARGET_CPU = 1.5


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    """CPU time of every thread, in nanoseconds from the scheduler (clock ticks are too coarse here)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def qt_libraries(pid):
    names = set()
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            match = re.search(r"(libQt6\w+)\.so", line)
            if match:
                names.add(match.group(1))
    return sorted(names)


def main():
    program, bare, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    home = os.environ["XDG_CONFIG_HOME"]
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "VelmKronvex-M.conf"), "w") as f:
        f.write("[Settings]\nGroup-A=0-49\\t8\\t30\\tLOBBY\\t01:30:00\nGroup-C=50-99\\t15\\t16\\tHALL 2\\t0\n")
    runs = {
        "bare QCoreApplication sender": subprocess.Popen([bare, "47081"]),
        "velmkronvex --service": subprocess.Popen([program, "--service", "UDP47082"], stderr=subprocess.DEVNULL),
    }
    time.sleep(2)
    start = {name: cpu_seconds(proc.pid) for name, proc in runs.items()}
    time.sleep(seconds)
    figures = {}
    for name, proc in runs.items():
        figures[name] = {"cpu": cpu_seconds(proc.pid) - start[name], "hwm": status_kib(proc.pid, "VmHWM"),
                         "rss": status_kib(proc.pid, "VmRSS"), "libs": qt_libraries(proc.pid)}
        proc.terminate()
        proc.wait()
    print("%d s side by side" % seconds)
    print("%-30s %10s %10s %10s  %s" % ("", "peak RSS", "RSS", "CPU", "Qt libraries"))
    for name, f in figures.items():
        print("%-30s %7d KiB %7d KiB %7.3f s  %s" % (name, f["hwm"], f["rss"], f["cpu"], " ".join(f["libs"])))
    bare_f, service_f = figures["bare QCoreApplication sender"], figures["velmkronvex --service"]
    rss_ratio = service_f["hwm"] / bare_f["hwm"]
    cpu_ratio = service_f["cpu"] / bare_f["cpu"] if bare_f["cpu"] > 0 else float("inf")
    print("service / bare: peak RSS %.2fx (target at most %.1fx), CPU %.2fx (target at most %.1fx)"
          % (rss_ratio, TARGET_RSS, cpu_ratio, TARGET_CPU))
    widgets = [lib for lib in service_f["libs"] if lib in ("libQt6Widgets", "libQt6Gui")]
    print("Qt Widgets or Gui in the service: %s" % (" ".join(widgets) if widgets else "none"))
    held = rss_ratio <= TARGET_RSS and cpu_ratio <= TARGET_CPU and not widgets
    print("targets %s" % ("held" if held else "NOT held"))
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
