#!/usr/bin/env python3
"""The status command against a real service, inside a private network
namespace: exit 0 OK, 1 WARNING (a failed write, the computer's clock not
synchronised), 2 CRITICAL (the line not sending), 3 UNKNOWN (no service, a
service of another message version, a command line not understood). The
kernel's clock state comes from a preloaded stand-in for adjtimex, so that the
result does not hang on this machine's time source.
    usage: status_e2e.py PROGRAM FAKE_ADJTIMEX_LIBRARY"""

import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402
from rig import report, write_settings  # noqa: E402

PORT = 47020
SYNCED = {"VK_FAKE_MAXERROR_US": "1200", "VK_FAKE_ESTERROR_US": "500"}
UNSYNCED = {"VK_FAKE_MAXERROR_US": "16000000"}


class Run:
    def __init__(self, program, fake):
        self.program = program
        self.fake = fake
        self.faults = []

    def env(self, clock=None):
        env = dict(os.environ)
        if clock is not None:
            env.update(rig.fake_clock(self.fake, **clock))
        return env

    def service(self, argument, clock):
        proc = subprocess.Popen([self.program, "--service", argument], env=self.env(clock),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return proc

    def stop(self, proc):
        return rig.stop(proc)[1]

    def status(self, *words):
        result = subprocess.run([self.program, "--status", *words], capture_output=True, text=True, timeout=30)
        return result.returncode, result.stdout, result.stderr

    def wait_for_status(self, words, want, seconds=15):
        """Asks until the exit code is `want` (the service needs a moment to open its line and socket)."""
        deadline = time.time() + seconds
        while True:
            code, out, err = self.status(*words)
            if code == want or time.time() > deadline:
                return code, out, err
            time.sleep(0.3)

    def expect(self, what, condition, detail=""):
        if not condition:
            self.faults.append("%s%s" % (what, (": " + detail) if detail else ""))


def store_file():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "VelmKronvex-M.conf")


def socket_path():
    digest = hashlib.sha256(store_file().encode()).hexdigest()[:16]
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "vk-%s.sock" % digest)


def no_service(run):
    code, out, err = run.status()
    run.expect("no service: exit code", code == 3, str(code))
    run.expect("no service: report", out == "VELMKRONVEX UNKNOWN - the service for the settings in %s is not running "
               "(nothing answers on %s)\n" % (store_file(), socket_path()), repr(out))
    code, out, err = run.status("--json")
    run.expect("no service: JSON exit code", code == 3, str(code))
    try:
        answer = json.loads(out)
        run.expect("no service: JSON", answer["status"] == "UNKNOWN" and answer["exit_code"] == 3
                   and "is not running" in answer["reasons"][0], out)
    except (ValueError, KeyError, IndexError) as error:
        run.faults.append("no service: JSON does not parse: %s %r" % (error, out))


def usage_errors(run):
    cases = [
        (["--status", "LPT1"], 3, "velmkronvex: the link argument \"LPT1\" is not recognized\n"),
        (["--status", "--map-port", "COM1", "/dev/null"], 3,
         "velmkronvex: --status and --map-port cannot be combined\n"),
        (["--status", "--metrics-file", "m.prom"], 3, "velmkronvex: --metrics-file goes with --service\n"),
        (["--status", "--broadcast", "10.0.0.255"], 3, "velmkronvex: --broadcast goes with the window and --service\n"),
        (["--json"], 2, "velmkronvex: --json goes with --status\n"),
    ]
    for words, want, first in cases:
        result = subprocess.run([run.program, *words], capture_output=True, text=True, timeout=30)
        run.expect("%s: exit code" % words, result.returncode == want, str(result.returncode))
        run.expect("%s: message" % words, result.stderr.startswith(first + "\nUsage: velmkronvex [OPTION...] [ARG]\n"),
                   repr(result.stderr))
        run.expect("%s: nothing on stdout" % words, result.stdout == "", repr(result.stdout))


def udp_service(run):
    service = run.service("UDP%d" % PORT, SYNCED)
    try:
        code, out, _ = run.wait_for_status(["UDP%d" % PORT], 0)
        run.expect("synchronised, every write through: exit code", code == 0, out)
        first = out.splitlines()[0] if out else ""
        run.expect("OK line", re.fullmatch(r"VELMKRONVEX OK - UDP:%d sending to 3 clocks \| clocks=3 failing=0 "
                                           r"round=0\.999s oldest=\d+\.\d{3}s" % PORT, first) is not None, first)
        run.expect("the clock-sync line", "\nSystem time: synchronised (error about 500 \u00b5s, at most 1.2 ms)\n"
                   in out, out)
        code, out, _ = run.status("--json")
        run.expect("JSON exit code", code == 0, str(code))
        first_json = json.loads(out)
        run.expect("JSON head", (first_json["status"], first_json["link"], first_json["state"],
                                 [c["clock"] for c in first_json["clocks"]],
                                 [c["group"] for c in first_json["clocks"]])
                   == ("OK", "UDP%d" % PORT, "sending", [1, 2, 5], ["A", "A", "C"]), out)
        run.expect("JSON clock sync", first_json["clock_sync"] == {"state": "synchronised",
                                                                   "estimated_error_seconds": 0.0005,
                                                                   "maximum_error_seconds": 0.0012}, out)
        # Each clock has a packet a second (three clocks, 333 ms apart).
        time.sleep(3.5)
        code, out, _ = run.status("--json")
        later = json.loads(out)
        for before, after in zip(first_json["clocks"], later["clocks"]):
            run.expect("packets to clock %d counted up" % before["clock"],
                       after["packets_sent"] >= before["packets_sent"] + 2, "%s then %s" % (before, after))
            run.expect("no failed packet to clock %d" % before["clock"], after["packets_failed"] == 0, str(after))
        run.expect("the round goes on", later["round"]["number"] >= first_json["round"]["number"] + 2, out)
        run.expect("the set-up is an event", any(e["kind"] == "set-up" and e["text"] == "Sending: Using UDP:%d" % PORT
                                                 for e in later["events"]), out)
    finally:
        print(run.stop(service))

    service = run.service("UDP%d" % PORT, UNSYNCED)
    try:
        code, out, _ = run.wait_for_status([], 1)
        run.expect("not synchronised: exit code", code == 1, out)
        run.expect("not synchronised: line", out.startswith(
            "VELMKRONVEX WARNING - UDP:%d sending to 3 clocks; the computer's clock is not synchronised | " % PORT),
            out)
    finally:
        print(run.stop(service))


def serial_services(run, folder):
    # COM3 names a device that is not there: the service waits for it.
    missing = os.path.join(folder, "no-such-adapter")
    write_settings("TimeWarn=False\nSerialDevice-COM3=%s\n" % missing)
    service = run.service("COM3", SYNCED)
    try:
        code, out, _ = run.wait_for_status(["COM3"], 2)
        run.expect("a missing device: exit code", code == 2, out)
        run.expect("a missing device: line", out.startswith(
            "VELMKRONVEX CRITICAL - COM3 (%s) not sending: waiting for the line (Comm Port \"COM3\" cannot be "
            "opened; " % missing), out)
    finally:
        print(run.stop(service))

    if not shutil.which("socat"):
        print("socat not found: the failed-write case is not run")
        return
    near = os.path.join(folder, "near")
    far = os.path.join(folder, "far")
    socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=%s" % near, "pty,raw,echo=0,link=%s" % far],
                             stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while not (os.path.exists(near) and os.path.exists(far)) and time.time() < deadline:
        time.sleep(0.05)
    write_settings("TimeWarn=False\nSerialDevice-COM4=%s\n" % near)
    reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    drain = threading.Event()

    def read_far():
        while not drain.is_set():
            try:
                os.read(reader, 4096)
            except (BlockingIOError, OSError):
                time.sleep(0.02)

    thread = threading.Thread(target=read_far)
    thread.start()
    service = run.service("COM4", SYNCED)
    try:
        code, out, _ = run.wait_for_status(["COM4"], 0)
        run.expect("a working serial line: exit code", code == 0, out)
        # The device goes away while the service sends.
        socat.terminate()
        socat.wait(5)
        code, out, _ = run.wait_for_status(["COM4"], 1)
        run.expect("writes refused: exit code", code == 1, out)
        run.expect("writes refused: line", re.match(
            r"VELMKRONVEX WARNING - COM4 \(%s\) sending to 3 clocks; (clock \d|\d clocks failed)" % re.escape(near),
            out) is not None, out)
        answer = json.loads(run.status("--json", "COM4")[1])
        run.expect("writes refused: a failed write in JSON",
                   any(c["write"] == "failed" and c["packets_failed"] > 0 for c in answer["clocks"]), str(answer))
    finally:
        print(run.stop(service))
        drain.set()
        thread.join()
        os.close(reader)
        if socat.poll() is None:
            socat.kill()
            socat.wait()
    write_settings("TimeWarn=False\n")


def frame(version, kind, body=b""):
    payload = b"VKMS" + bytes([version, kind]) + body
    return len(payload).to_bytes(4, "big") + payload


def foreign_services(run):
    """Stand-ins on the service's socket: an older service that refuses the
    request in its own format, and one that never answers."""
    path = socket_path()
    refusal = b"message format 2 where this program speaks format 1"
    answers = [
        ("an older service", frame(1, 5, len(refusal).to_bytes(2, "big") + refusal),
         "is of another version (message format 1 where this program speaks format 2): run the same version of "
         "the program and the service"),
        ("a service that does not answer", None, "did not answer: no answer within 5 s"),
    ]
    for name, answer, words in answers:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(1)

        def serve():
            connection, _ = server.accept()
            connection.recv(4096)
            if answer:
                connection.sendall(answer)
            time.sleep(6)
            connection.close()

        thread = threading.Thread(target=serve)
        thread.start()
        code, out, _ = run.status()
        run.expect("%s: exit code" % name, code == 3, str(code))
        run.expect("%s: report" % name, out == "VELMKRONVEX UNKNOWN - the service for the settings in %s %s\n"
                   % (store_file(), words), repr(out))
        thread.join()
        server.close()
        os.unlink(path)


def main():
    program, fake = sys.argv[1], sys.argv[2]
    folder = rig.own_environment("vk-status-")
    write_settings("TimeWarn=False\n")
    run = Run(program, fake)
    no_service(run)
    usage_errors(run)
    udp_service(run)
    serial_services(run, folder)
    foreign_services(run)
    return report(run.faults)


if __name__ == "__main__":
    sys.exit(main())
