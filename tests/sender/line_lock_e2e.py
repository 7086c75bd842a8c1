#!/usr/bin/env python3
"""One sender per line for the whole machine. Three services on one UDP line:
one with a runtime folder of its own, one without any (as from cron or after
su), and one of another user (nobody). Exactly one sends, about three packets a
second; the others name the process that holds the line. Killed, the holder
lets the line go and one of the others takes it over. The lock file is in
/run/lock, mode 0666, and stays there.

Runs as root inside a private network namespace and a mount namespace of its
own, with a fresh /run/lock and /tmp, so that it never meets another test's
lines and leaves nothing behind.
    usage: line_lock_e2e.py PROGRAM"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import SETTINGS_GROUPS, packet_faults  # noqa: E402
import rig  # noqa: E402

PORT = 5000
LOCK = "/run/lock/velmkronvex-udp-%d.lock" % PORT


def collect(receiver, seconds):
    return [data for _, data in rig.receive(receiver, seconds)]


def service(program, folder, name, user=None, runtime=True):
    """A service of its own settings folder (and runtime folder, if asked), as root or as `user`."""
    config = os.path.join(folder, name + "-config")
    os.makedirs(config)
    with open(os.path.join(config, "VelmKronvex-M.conf"), "w", encoding="latin-1") as f:
        f.write("[Settings]\nTimeWarn=False\n" + SETTINGS_GROUPS)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_RUNTIME_DIR", "VELMKRONVEX_LOCK_DIR", "DISPLAY", "WAYLAND_DISPLAY", "TMPDIR")}
    env.update(XDG_CONFIG_HOME=config, QT_FORCE_STDERR_LOGGING="1")
    if runtime:
        env["XDG_RUNTIME_DIR"] = os.path.join(folder, name + "-run")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    command = [program, "--service", "UDP%d" % PORT]
    if user:
        env["HOME"] = config
        for path in (config, os.path.join(config, "VelmKronvex-M.conf"), env.get("XDG_RUNTIME_DIR")):
            if path:
                shutil.chown(path, user)
        command = ["runuser", "-u", user, "--", "env", "-i"] + ["%s=%s" % kv for kv in env.items()] + command
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def inside(program):
    faults = []
    # A fresh /tmp as well: Qt makes a runtime folder there for a process without one.
    for place in ("/run/lock", "/tmp"):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", place], check=True)
    folder = tempfile.mkdtemp(prefix="vk-line-lock-")
    os.chmod(folder, 0o755)
    # The program must be reachable for nobody; a copy in the folder is.
    copy = os.path.join(folder, "velmkronvex")
    shutil.copy(program, copy)
    os.chmod(copy, 0o755)
    receiver = rig.udp_receiver(PORT)
    old_umask = os.umask(0o077)
    procs = {}
    try:
        procs["first"] = service(copy, folder, "first")
        time.sleep(2.0)
        procs["without runtime folder"] = service(copy, folder, "second", runtime=False)
        procs["nobody"] = service(copy, folder, "third", user="nobody")
        time.sleep(2.0)
        rig.drain(receiver)
        packets = collect(receiver, 5)
        if not 12 <= len(packets) <= 18:
            faults.append("%d packets in 5 s from three services on one line (about 15 expected)" % len(packets))
        for data in packets:
            faults += packet_faults(data)

        if not os.path.exists(LOCK):
            faults.append("no lock file %s" % LOCK)
        elif stat.S_IMODE(os.stat(LOCK).st_mode) != 0o666:
            faults.append("lock file mode %o despite umask 077" % stat.S_IMODE(os.stat(LOCK).st_mode))

        # The holder dies without a word: the kernel releases its lock.
        holder = procs.pop("first")
        holder.send_signal(signal.SIGKILL)
        holder.communicate()
        time.sleep(7.0)
        rig.drain(receiver)
        taken = collect(receiver, 4)
        if not 9 <= len(taken) <= 15:
            faults.append("%d packets in 4 s after the holder was killed (about 12 expected)" % len(taken))
        logs = {name: rig.stop(proc)[1] for name, proc in procs.items()}
        held = "Line UDP:%d in use by process %d; trying again every 5 s" % (PORT, holder.pid)
        for name, log in logs.items():
            print("--", name, "\n" + log)
            if held not in log:
                faults.append("the service %s did not name the holder: %r" % (name, held))
            if "Permission" in log:
                faults.append("the service %s logged a permission error" % name)
        if sum("Sending: Using UDP:%d" % PORT in log for log in logs.values()) != 1:
            faults.append("not exactly one service took the line over")
        if not os.path.exists(LOCK):
            faults.append("the lock file was removed")
    finally:
        os.umask(old_umask)
        for proc in procs.values():
            if proc.poll() is None:
                proc.kill()
                proc.communicate()
        shutil.rmtree(folder, ignore_errors=True)
    return rig.report(faults)


def main():
    if sys.argv[1] == rig.INSIDE:
        return inside(sys.argv[2])
    if os.geteuid() != 0 or shutil.which("runuser") is None:
        print("needs root and runuser: skipped")
        return 77
    return rig.in_mount_namespace(__file__, sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
