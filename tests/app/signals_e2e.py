#!/usr/bin/env python3
"""The real window program asked to end by a signal: SIGTERM (a session
ending), SIGINT (Ctrl-C) and SIGHUP (its terminal closed). While it sends, it
ends as Exit ends it, with exit code 0 and its window settings saved. While
it starts (the clock warning waiting for the operator), it ends as the
warning's Cancel ends it: exit code 0, nothing sent, the settings file as it
was.

Runs only inside a private network namespace (loopback only)."""
import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

PORT = 5089
GROUPS = ("Group-A=1-2\\t8\\t30\\tLOBBY\\t0\n"
          "Group-C=5\\t13\\t10\\t\\t0\n")


class Program:
    """The window program, offscreen, its standard error collected."""

    def __init__(self, program, settings):
        config = rig.folder("vk-sig-")
        self.conf = os.path.join(config, "VelmKronvex-M.conf")
        with open(self.conf, "w") as f:
            f.write("[Settings]\n" + settings + GROUPS)
        with open(self.conf, "rb") as f:
            self.before = f.read()
        self.errors = []
        self.proc = subprocess.Popen([program, "UDP%d" % PORT], env=rig.offscreen(config),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stderr:
            self.errors.append(line)

    def logged(self, words):
        return any(words in line for line in self.errors)

    def end(self, sig, seconds=5):
        """Sends the signal; the exit code and the time it took, or "hung"."""
        sent = time.monotonic()
        self.proc.send_signal(sig)
        try:
            code = self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "hung", seconds
        self._reader.join(5)
        return code, time.monotonic() - sent

    def stored(self):
        with open(self.conf, "rb") as f:
            return f.read()


def while_sending(program, receiver, sig):
    faults = []
    running = Program(program, "TimeWarn=False\n")
    got = rig.receive(receiver, 15.0, count=1)
    if not got:
        faults.append("no packet before the signal")
    code, took = running.end(sig)
    if code != 0:
        faults.append("exit code %s after %.1f s" % (code, took))
    saved = running.stored().decode("latin-1")
    for key in ("MainLeft=", "MainTop="):
        if key not in saved:
            faults.append("window setting %s not saved:\n%s" % (key, saved))
    if not running.logged("Asked to terminate"):
        faults.append("no log line for the request:\n" + "".join(running.errors))
    return faults


def while_starting(program, receiver, sig):
    faults = []
    running = Program(program, "")
    # Past the splash's second: the clock warning waits for the operator.
    if not rig.wait_for(lambda: running.logged("Starting"), 15.0):
        faults.append("the program did not start:\n" + "".join(running.errors))
    time.sleep(2.0)
    rig.drain(receiver)
    if running.proc.poll() is not None:
        faults.append("ended before the signal (exit %s)" % running.proc.returncode)
    code, took = running.end(sig)
    if code != 0:
        faults.append("exit code %s after %.1f s" % (code, took))
    elif took > 2.0:
        faults.append("took %.1f s to end" % took)
    if rig.receive(receiver, 0.5):
        faults.append("packets were sent")
    if running.stored() != running.before:
        faults.append("the settings file changed:\n%s" % running.stored().decode("latin-1"))
    return faults


def main():
    program = sys.argv[1]
    receiver = rig.udp_receiver(PORT)
    cases = [
        ("SIGHUP while sending", while_sending, signal.SIGHUP),
        ("SIGTERM while sending", while_sending, signal.SIGTERM),
        ("SIGINT while sending", while_sending, signal.SIGINT),
        ("SIGTERM at the clock warning", while_starting, signal.SIGTERM),
        ("SIGHUP at the clock warning", while_starting, signal.SIGHUP),
    ]
    failed = 0
    for name, case, sig in cases:
        rig.drain(receiver)
        faults = case(program, receiver, sig)
        print("%s: %s" % (name, "; ".join(faults) if faults else "ok"))
        failed += bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
