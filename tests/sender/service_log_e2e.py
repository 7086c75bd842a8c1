#!/usr/bin/env python3
"""The service's log, end to end over UDP inside a private network namespace:
an empty --log-file is a usage error; SIGHUP opens the log file again (after
logrotate moved it) and sending goes on; lines a full device refuses are
reported lost once, and again with their count when the file takes lines
again; a write the network refuses is logged with the system's reason.
    usage: service_log_e2e.py PROGRAM"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import write_settings  # noqa: E402
import rig  # noqa: E402

PORT = 47030
LOST = "velmkronvex: log lines are lost: cannot write the log file %s: No space left on device\n"


def start(program, *words, prefix=()):
    return subprocess.Popen([*prefix, program, *words], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def empty_path(program):
    try:
        run = subprocess.run([program, "--log-file", "", "--service", "UDP%d" % PORT], capture_output=True,
                             text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return ["--log-file \"\" started the service"]
    faults = []
    if run.returncode != 2:
        faults.append("--log-file \"\": exit code %d" % run.returncode)
    if not run.stderr.startswith("velmkronvex: option --log-file needs a PATH, not an empty word\n\nUsage: "):
        faults.append("--log-file \"\": stderr %r" % run.stderr[:200])
    return faults


def hang_up_rotates(program, receiver, folder):
    faults = []
    log = os.path.join(folder, "service.log")
    proc = start(program, "--log-file", log, "--service", "UDP%d" % PORT)
    time.sleep(2.0)
    os.rename(log, log + ".1")
    proc.send_signal(signal.SIGHUP)
    time.sleep(0.5)
    rig.drain(receiver)
    after = rig.receive(receiver, 3)
    if proc.poll() is not None:
        faults.append("SIGHUP ended the service (exit %s)" % proc.returncode)
    if len(after) < 7:
        faults.append("%d packets in 3 s after SIGHUP" % len(after))
    stderr = rig.stop(proc)[1]
    print(stderr)
    if "Sending: Using UDP:%d" % PORT not in read(log + ".1"):
        faults.append("the moved log lacks the start: %r" % read(log + ".1"))
    if not os.path.exists(log):
        faults.append("SIGHUP did not start a new log file")
    elif "Hang-up: the log file is opened again" not in read(log):
        faults.append("the new log file: %r" % read(log))
    return faults


def full_device(program, folder):
    faults = []
    log = os.path.join(folder, "full.log")
    kept = os.path.join(folder, "kept.log")
    os.symlink("/dev/full", log)
    proc = start(program, "--log-file", log, "--service", "UDP%d" % PORT)
    time.sleep(2.0)
    # The device is replaced by a file that takes lines; the hang-up opens it.
    os.unlink(log)
    os.symlink(kept, log)
    proc.send_signal(signal.SIGHUP)
    time.sleep(1.0)
    stderr = rig.stop(proc)[1]
    print(stderr)
    if stderr.count(LOST % log) != 1:
        faults.append("the loss was not said once: %r" % stderr)
    if "velmkronvex: the log file %s is written again; " % log not in stderr:
        faults.append("the recovery was not said: %r" % stderr)
    text = read(kept) if os.path.exists(kept) else ""
    if " log lines were lost: No space left on device\n" not in text:
        faults.append("the log file does not mark the gap: %r" % text)
    return faults


def refused_writes(program):
    """No route for broadcasts: every write fails, and the log says why."""
    inner = "ip link set lo up && exec \"$0\" --service UDP%d" % PORT
    proc = start(program, prefix=("unshare", "--net", "--", "sh", "-c", inner))
    time.sleep(2.0)
    stderr = rig.stop(proc)[1]
    print(stderr)
    faults = []
    if "Sending Failed to Clock Number 1" not in stderr:
        faults.append("the writes did not fail: %r" % stderr)
    if "Write to clock 1 failed: Network is unreachable" not in stderr:
        faults.append("the failed write has no reason: %r" % stderr)
    return faults


def main():
    program = sys.argv[1]
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)
    os.environ["QT_FORCE_STDERR_LOGGING"] = "1"
    folder = rig.folder("vk-log-")
    os.environ["XDG_RUNTIME_DIR"] = os.path.join(folder, "run")
    os.makedirs(os.environ["XDG_RUNTIME_DIR"], mode=0o700)
    write_settings("TimeWarn=False\n")
    receiver = rig.udp_receiver(PORT)
    faults = empty_path(program)
    faults += hang_up_rotates(program, receiver, folder)
    faults += full_device(program, folder)
    if os.geteuid() == 0:
        faults += refused_writes(program)
    else:
        print("not root: the refused writes are not tried")
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
