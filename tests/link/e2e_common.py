"""Shared parts of the sender's end-to-end tests: the stored groups, and the
check of one received time-set packet."""

import calendar
import os

PACKET_SIZE = 50

# Groups A {1,2} and C {5} as the settings store keeps them, and what their
# packets must carry: zone code, daylight code, the 20-character text field
# and the duration bytes.
SETTINGS_GROUPS = (
    "Group-A=1-2\\t8\\t30\\tLOBBY\\t01:30:00\n"
    "Group-C=5\\t15\\t16\\tHALL 2\\t02:00:05\n"
)
EXPECTED = {
    1: (27, 30, b"       LOBBY        ", bytes([0x18, 0x15, 0x00])),
    2: (27, 30, b"       LOBBY        ", bytes([0x18, 0x15, 0x00])),
    5: (1, 16, b"       HALL 2       ", bytes([0x25, 0x1C, 0x00])),
}
CYCLE = [1, 2, 5]

# A packet carries the UTC second it was built in; it may be received in the
# next second, and a loaded machine may deliver it late.
ARRIVAL_ALLOWANCE = 0.5
TICK = 0.333


def utc_faults(arrival, packet):
    """The packet's UTC time must be the second it was built in: at most one
    second plus the delivery allowance before its arrival, never after it."""
    lag = arrival - packet_utc(packet)
    if 0 <= lag < 1.0 + ARRIVAL_ALLOWANCE:
        return []
    return ["UTC time off by %.3f s" % lag]


def cadence_faults(arrivals, least):
    """At least `least` packets, and no fewer than half the ticks that fit
    between the first and the last arrival: a timer that fell behind under
    load coalesces ticks, but the cycle must keep going."""
    if len(arrivals) < least:
        return ["only %d packets" % len(arrivals)]
    span = arrivals[-1] - arrivals[0]
    ticks = span / TICK + 1
    if len(arrivals) < ticks / 2:
        return ["%d packets in %.2f s: the cycle stalled" % (len(arrivals), span)]
    return []


def write_settings(extra=""):
    """Writes the settings file where the program will look for it."""
    home = os.environ.get("XDG_CONFIG_HOME")
    if not home:
        raise SystemExit("XDG_CONFIG_HOME must point at a private directory")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "VelmKronvex-M.conf"), "w", encoding="latin-1") as f:
        f.write("[Settings]\n" + SETTINGS_GROUPS + extra)


def packet_utc(packet):
    """Seconds since the epoch of the packet's UTC date and time."""
    second, minute, hour, day, month, year = packet[1:7]
    return calendar.timegm((1984 + year, month, day, hour, minute, second, 0, 0, 0))


def packet_faults(packet):
    """Everything wrong with one packet, as texts (empty when it is right)."""
    faults = []
    if len(packet) != PACKET_SIZE:
        return ["%d bytes instead of %d" % (len(packet), PACKET_SIZE)]
    if packet[0] != 41:
        faults.append("packet code %d" % packet[0])
    if sum(packet) % 256 != 0:
        faults.append("checksum: sum of bytes %d" % sum(packet))
    if packet[7] != 0 or any(packet[35:49]):
        faults.append("unwritten bytes not 0")
    if packet[8] != 0:
        faults.append("command %d" % packet[8])
    clock = packet[9]
    if clock not in EXPECTED:
        faults.append("clock %d" % clock)
        return faults
    zone, daylight, text, duration = EXPECTED[clock]
    if (packet[10], packet[11]) != (zone, daylight):
        faults.append("clock %d: zone/daylight %d/%d, expected %d/%d"
                      % (clock, packet[10], packet[11], zone, daylight))
    if bytes(packet[12:32]) != text:
        faults.append("clock %d: text %r" % (clock, bytes(packet[12:32])))
    if bytes(packet[32:35]) != duration:
        faults.append("clock %d: duration bytes %s" % (clock, bytes(packet[32:35]).hex()))
    return faults


def order_faults(clocks):
    """The clocks must follow 1, 2, 5, 1, 2, 5 ... from the first packet."""
    expected = [CYCLE[i % len(CYCLE)] for i in range(len(clocks))]
    return [] if clocks == expected else ["clock order %s" % clocks]
