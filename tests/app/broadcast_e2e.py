#!/usr/bin/env python3
"""--broadcast ADDRESS with the real program inside a private network
namespace: a second network 10.9.8.0/24 is put on the loopback interface, and
a receiver bound to its broadcast address 10.9.8.255 gets only what is sent to
that address. The service and the window send there with the option and not
without it; two senders to one port but different addresses are two lines;
bad addresses are usage errors.
    usage: broadcast_e2e.py PROGRAM"""

import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402
from rig import packet_faults, report, write_settings  # noqa: E402

PORT = 47040
NETWORK_BROADCAST = "10.9.8.255"


def receiver(address):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, PORT))
    s.settimeout(0.1)
    return s


def collect(sockets, seconds):
    got = {s: [] for s in sockets}
    deadline = time.time() + seconds
    while time.time() < deadline:
        for s in sockets:
            try:
                got[s].append(s.recv(100))
            except socket.timeout:
                pass
    return got


def first_packet(sock, seconds=20):
    """Waits for a sender that is still starting (a window on a loaded machine takes a while)."""
    rig.receive(sock, seconds, count=1)


def start(program, *words):
    return subprocess.Popen([program, *words], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def main():
    program = sys.argv[1]
    subprocess.run(["ip", "addr", "add", "10.9.8.1/24", "brd", NETWORK_BROADCAST, "dev", "lo"], check=True)
    rig.own_environment("vk-broadcast-")
    faults = []
    write_settings("TimeWarn=False\n")
    network = receiver(NETWORK_BROADCAST)
    anywhere = receiver("")
    try:
        for words in (["--service"], []):
            what = "service" if words else "window"
            proc = start(program, *words, "--broadcast", NETWORK_BROADCAST, "UDP%d" % PORT)
            first_packet(network)
            got = collect([network, anywhere], 3)
            if words:
                status = subprocess.run([program, "--status"], capture_output=True, text=True, timeout=30)
                if "\nLine: UDP:%d to %s, sending\n" % (PORT, NETWORK_BROADCAST) not in status.stdout:
                    faults.append("the status does not name the address: %r" % status.stdout)
            code, log = rig.stop(proc)
            print(log)
            if len(got[network]) < 6:
                faults.append("%s --broadcast: %d packets at %s" % (what, len(got[network]), NETWORK_BROADCAST))
            for data in got[network]:
                faults += ["%s: %s" % (what, f) for f in packet_faults(data)]
            if code != 0:
                faults.append("%s ended with %s" % (what, code))
            if "UDP packets go to %s instead of 255.255.255.255" % NETWORK_BROADCAST not in log:
                faults.append("%s did not log where the packets go" % what)

        # Without the option nothing reaches the network's broadcast address; the default still works.
        proc = start(program, "--service", "UDP%d" % PORT)
        first_packet(anywhere)
        got = collect([network, anywhere], 3)
        rig.stop(proc)
        if got[network]:
            faults.append("without --broadcast %d packets reached %s" % (len(got[network]), NETWORK_BROADCAST))
        if len(got[anywhere]) < 6:
            faults.append("without --broadcast only %d packets to 255.255.255.255" % len(got[anywhere]))

        # One port, two addresses: two lines, both send.
        first = start(program, "--service", "--broadcast", NETWORK_BROADCAST, "UDP%d" % PORT)
        second = start(program, "--service", "UDP%d" % PORT)
        first_packet(network)
        time.sleep(1.0)
        got = collect([network, anywhere], 3)
        for proc in (first, second):
            code, log = rig.stop(proc)
            if "Not sending" in log:
                faults.append("two addresses on one port held one line: %s" % log)
        if len(got[network]) < 6 or len(got[anywhere]) < 6:
            faults.append("two addresses on one port: %d and %d packets" % (len(got[network]), len(got[anywhere])))

        for bad in ("10.9.8", "224.0.0.1", "010.9.8.255", "0.0.0.0", "10.9.8.256", "host.example"):
            for words in (["--service"], []):
                result = subprocess.run([program, *words, "--broadcast", bad, "UDP%d" % PORT], capture_output=True,
                                        text=True, timeout=30)
                expected = ("velmkronvex: --broadcast needs an IPv4 address such as 192.168.1.255: \"%s\"\n\n"
                            "Usage: velmkronvex [OPTION...] [ARG]\n" % bad)
                if result.returncode != 2 or not result.stderr.startswith(expected):
                    faults.append("--broadcast %s %s: %s %r" % (bad, words, result.returncode, result.stderr))
        got = collect([network, anywhere], 0.5)
        if got[network] or got[anywhere]:
            faults.append("a bad address still sent packets")
    finally:
        network.close()
        anywhere.close()
    return report(faults)


if __name__ == "__main__":
    sys.exit(main())
