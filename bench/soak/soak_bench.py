"""Receiver side of the soak benchmark; runs inside the private namespace.
    usage: soak_bench.py PROGRAM SECONDS

The receiver knows only the wire format and the groups it configured: every
datagram is checked on its own (length, fixed bytes, checksum, clock number,
the group's text and duration, UTC time within a second of arrival) and
against the one before it (the next clock of the round-robin order)."""

import calendar
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import rig  # noqa: E402

PORT = 47011
TICK_S = 0.333
SAMPLE_S = 10.0

# Group letter -> (clocks, zone position, daylight position, text, duration text, seconds)
GROUPS = {
    "A": (list(range(1, 11)), 8, 30, "LOBBY", "01:30:00", 5400),
    "C": (list(range(20, 26)), 15, 16, "HALL 2", "0", 0),
    "F": ([40, 42, 99], 3, 2, "A TEXT OF TWENTY CH", "100:00:00", 360000),
}


def text_field(text):
    if len(text) >= 20:
        return text[:20].encode("latin-1")
    lead = (20 - len(text)) // 2
    return (" " * lead + text + " " * (20 - len(text) - lead)).encode("latin-1")


def write_settings(home):
    lines = ["[Settings]", "TimeWarn=False"]
    for letter, (clocks, zone, daylight, text, duration, _) in GROUPS.items():
        ranges = ",".join(str(c) for c in clocks)
        lines.append("Group-%s=%s\\t%d\\t%d\\t%s\\t%s" % (letter, ranges, zone, daylight, text, duration))
    with open(os.path.join(home, "VelmKronvex-M.conf"), "w") as f:
        f.write("\n".join(lines) + "\n")


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def packet_utc(packet):
    second, minute, hour, day, month, year = packet[1:7]
    try:
        return calendar.timegm((1984 + year, month, day, hour, minute, second, 0, 0, 0))
    except (ValueError, OverflowError):
        return None


def slope_per_hour(samples):
    """Least-squares slope of (seconds, kB) samples, in kB per hour."""
    if len(samples) < 2:
        return None
    n = len(samples)
    mx = sum(t for t, _ in samples) / n
    my = sum(v for _, v in samples) / n
    sxx = sum((t - mx) ** 2 for t, _ in samples)
    if sxx == 0:
        return None
    sxy = sum((t - mx) * (v - my) for t, v in samples)
    return sxy / sxx * 3600.0


def main():
    program, seconds = sys.argv[1], int(sys.argv[2])
    write_settings(os.environ["XDG_CONFIG_HOME"])

    order = sorted((clock, letter) for letter, group in GROUPS.items() for clock in group[0])
    successor = {order[i][0]: order[(i + 1) % len(order)][0] for i in range(len(order))}
    group_of = dict(order)
    # Each clock's expected bytes 10..34 are learnt from the group's first packet
    # (zone and daylight codes are the program's tables); text and duration are known.

    receiver = rig.udp_receiver(PORT)
    started = time.monotonic()
    child = subprocess.Popen([program, "UDP%d" % PORT], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    rss = []  # (seconds since start, kB)
    next_sample = None  # sampling starts with the first packet, when start-up is over
    received = invalid = out_of_order = 0
    reasons = {}
    first_arrival = last_arrival = None
    largest_gap = 0.0
    previous_clock = None
    codes = {}
    deadline = started + seconds
    while time.monotonic() < deadline and child.poll() is None:
        now = time.monotonic()
        if next_sample is not None and now >= next_sample:
            value = rss_kb(child.pid)
            if value is not None:
                rss.append((now - first_arrival, value))
            next_sample += SAMPLE_S
        try:
            data = receiver.recv(4096)
        except socket.timeout:
            continue
        arrival = time.monotonic()
        wall = time.time()
        received += 1
        if first_arrival is None:
            first_arrival = next_sample = arrival
        else:
            largest_gap = max(largest_gap, arrival - last_arrival)
        last_arrival = arrival

        fault = None
        if len(data) != 50:
            fault = "length %d" % len(data)
        elif data[0] != 41 or data[7] != 0 or any(data[35:49]):
            fault = "fixed bytes"
        elif sum(data) % 256 != 0:
            fault = "checksum"
        elif data[9] not in group_of:
            fault = "clock %d not configured" % data[9]
        elif data[8] != 0:
            fault = "command %d" % data[8]
        else:
            clocks, _, _, text, _, duration = GROUPS[group_of[data[9]]]
            utc = packet_utc(data)
            if data[12:32] != text_field(text):
                fault = "text field"
            elif data[32:35] != bytes([duration & 255, (duration >> 8) & 255, (duration >> 16) & 255]):
                fault = "duration"
            elif utc is None or abs(utc - wall) > 1.5:
                fault = "UTC time"
            elif codes.setdefault(group_of[data[9]], data[10:12]) != data[10:12]:
                fault = "zone or daylight code changed"
        if fault:
            invalid += 1
            reasons[fault] = reasons.get(fault, 0) + 1
        elif previous_clock is not None and successor[previous_clock] != data[9]:
            out_of_order += 1
        if not fault:
            previous_clock = data[9]

    ended = time.monotonic()
    final = rss_kb(child.pid)
    if final is not None and first_arrival is not None:
        rss.append((ended - first_arrival, final))
    exited, errors = rig.stop(child, 20)
    if exited == "hung":
        exited = "killed after SIGTERM was not obeyed within 20 s"
    errors = errors.decode("utf-8", "replace").strip()

    span = (last_arrival - first_arrival) if received > 1 else 0.0
    expected = int(round(span / TICK_S)) + 1 if received else 0
    at_minute = next((v for t, v in rss if t >= 60.0), None)
    steady = [(t, v) for t, v in rss if t >= 60.0]
    slope = slope_per_hour(steady)

    print("run:                       %d s, UDP port %d, %d clocks in %d groups"
          % (seconds, PORT, len(order), len(GROUPS)))
    print("packets expected:          %d (one per %.0f ms from the first to the last arrival)"
          % (expected, TICK_S * 1000))
    print("packets received:          %d" % received)
    print("invalid packets:           %d %s" % (invalid, reasons if reasons else ""))
    print("out-of-order packets:      %d" % out_of_order)
    print("largest gap:               %.1f ms" % (largest_gap * 1000.0))
    print("RSS at the first packet:   %s kB" % (rss[0][1] if rss else "?"))
    print("RSS one minute later:      %s kB" % (at_minute if at_minute is not None else "?"))
    print("RSS at the end:            %s kB" % (rss[-1][1] if rss else "?"))
    print("RSS slope after minute 1:  %s kB per hour (least squares over %d samples)"
          % ("%.1f" % slope if slope is not None else "?", len(steady)))
    print("program exit:              %s" % exited)
    if errors:
        print("program's standard error:\n" + errors)
    ok = received > 0 and invalid == 0 and out_of_order == 0 and exited == 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
