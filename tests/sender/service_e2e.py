#!/usr/bin/env python3
"""The sender without windows, end to end over UDP inside a private network
namespace: the service sends the stored groups; a second service on the same
line does not send; a bad argument ends a service at once; the second service
takes the line over when the first ends.
    usage: service_e2e.py PROGRAM"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import cadence_faults, order_faults, packet_faults, stop, utc_faults, write_settings  # noqa: E402
import rig  # noqa: E402

PORT = 47010


def start(program, *words):
    return subprocess.Popen([program, *words], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def stream_faults(received, least):
    faults = cadence_faults([arrival for arrival, _ in received], least)
    for arrival, data in received:
        faults += packet_faults(data)
        if len(data) == 50:
            faults += utc_faults(arrival, data)
    return faults


def window_first(program, receiver):
    """Two windows and then a service on one line, with no service before
    them: the first window sends, the others say why they do not."""
    faults = []
    first = start(program, "UDP%d" % PORT)
    time.sleep(2.0)
    second = start(program, "UDP%d" % PORT)
    service = start(program, "--service", "UDP%d" % PORT)
    time.sleep(1.5)
    rig.drain(receiver)
    received = rig.receive(receiver, 4)
    if not 9 <= len(received) <= 14:
        faults.append("%d packets in 4 s from three processes on one line" % len(received))
    logs = {}
    for name, proc in (("second window", second), ("service", service), ("first window", first)):
        code, logs[name] = stop(proc)
        print(name, logs[name])
        if code != 0:
            faults.append("the %s ended with %s" % (name, code))
    in_use = "Line UDP:%d in use by process %d" % (PORT, first.pid)
    if in_use not in logs["second window"]:
        faults.append("the second window did not say why it does not send")
    if in_use + "; trying again every 5 s" not in logs["service"]:
        faults.append("the service did not say why it does not send")
    if " in use by " in logs["first window"]:
        faults.append("the first window did not send")
    return faults


def main():
    program = sys.argv[1]
    os.environ.pop("DISPLAY", None)
    os.environ.pop("WAYLAND_DISPLAY", None)
    os.environ.update(rig.offscreen(os.environ["XDG_CONFIG_HOME"], QT_FORCE_STDERR_LOGGING="1"))
    write_settings("TimeWarn=False\n")
    faults = []

    bad = subprocess.run([program, "--service", "LPT1"], capture_output=True, text=True, timeout=30)
    if bad.returncode == 0:
        faults.append("a bad argument ended the service with code 0")
    if 'The command line argument "LPT1"is not recognized\n' not in bad.stderr:
        faults.append("bad argument log: %r" % bad.stderr)

    receiver = rig.udp_receiver(PORT)
    first = start(program, "--service", "UDP%d" % PORT)
    received = rig.receive(receiver, 4)
    faults += ["first service: " + f for f in stream_faults(received, 8)]
    faults += ["first service: " + f for f in order_faults([data[9] for _, data in received])]

    second = start(program, "--service", "UDP%d" % PORT)
    # A window beside them edits for the first service and sends nothing itself.
    window = start(program, "UDP%d" % PORT)
    time.sleep(1.0)
    rig.drain(receiver)
    both = rig.receive(receiver, 4)
    # Exactly one process sends: about three packets a second, in one cycle.
    if not 9 <= len(both) <= 14:
        faults.append("%d packets in 4 s beside a second service" % len(both))
    cycle = [data[9] for _, data in both]
    if any(cycle[i] == cycle[i + 1] for i in range(len(cycle) - 1)) or \
            any({1: 2, 2: 5, 5: 1}[a] != b for a, b in zip(cycle, cycle[1:]) if a in (1, 2, 5)):
        faults.append("two senders interleave: %s" % cycle)

    code, log = stop(window)
    print(log)
    if code != 0:
        faults.append("the window ended with %s" % code)
    if "Sending:" in log or " in use by " in log:
        faults.append("the window beside the service tried the line itself")

    code, log = stop(first)
    print(log)
    if "A window edits for this service" not in log:
        faults.append("the window did not edit for the service")
    if code != 0:
        faults.append("first service ended with %s" % code)
    if "Sending: Using UDP:%d" % PORT not in log:
        faults.append("the first service did not log that it sends")
    # The second one takes the line over at its next attempt.
    taken = rig.receive(receiver, 8)
    if len(taken) < 3:
        faults.append("the second service did not take the line over (%d packets)" % len(taken))
    code, log = stop(second)
    print(log)
    if code != 0:
        faults.append("second service ended with %s" % code)
    held = "Line UDP:%d in use by process %d; trying again every 5 s" % (PORT, first.pid)
    if log.count(held) != 1:
        faults.append("the second service logged %d times that the line is held" % log.count(held))
    if log.count("Sending: Using UDP:%d" % PORT) != 1:
        faults.append("the second service did not log the take-over once")

    faults += window_first(program, receiver)

    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
