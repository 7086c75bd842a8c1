#!/usr/bin/env python3
"""The system console is never a clock line. With COM1 unmapped the program
would open /dev/ttyS0; where the kernel's console list names ttyS0, the
service and the window refuse it without opening it and say why,
--map-port refuses to map it, and the line monitor refuses to read it (by
path and by bare name).

Runs as root in a mount namespace of its own: /dev/ttyS0 there is a socat pty
(bound over the device), so a fault shows as bytes on the pty's far end and
never reaches a real port; the console list is a file bound over the
kernel's; /run/lock is fresh.
    usage: console_e2e.py PROGRAM MONITOR"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import SETTINGS_GROUPS  # noqa: E402
import rig  # noqa: E402

CONSOLE_LIST = "/sys/class/tty/console/active"
REFUSAL = ('Comm Port "COM1" cannot be opened\n/dev/ttyS0 is the system console: the kernel writes its messages '
           'there, so it is never used as a clock line.\n')


def run_for(program, words, env, far, seconds):
    """Runs the program for that long; what reached the pty's far end, and what it logged."""
    return rig.run_on_line([program] + words, env, far, seconds, stderr=subprocess.PIPE)


def inside(program, monitor):
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/run/lock"], check=True)
    folder = rig.folder("vk-console-")
    faults = []
    with rig.pty_pair(folder, "near") as (near, far):
        subprocess.run(["mount", "--bind", os.path.realpath(near), "/dev/ttyS0"], check=True)
        consoles = os.path.join(folder, "console-active")
        with open(consoles, "w") as f:
            f.write("ttyS0 tty0\n")
        subprocess.run(["mount", "--bind", consoles, CONSOLE_LIST], check=True)

        config = os.path.join(folder, "config")
        os.makedirs(config)
        store = os.path.join(config, "VelmKronvex-M.conf")
        with open(store, "w", encoding="latin-1") as f:
            f.write("[Settings]\nTimeWarn=False\n" + SETTINGS_GROUPS)
        env = rig.without_display(XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="offscreen", QT_FORCE_STDERR_LOGGING="1",
                                  XDG_RUNTIME_DIR=os.path.join(folder, "run"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)

        data, log = run_for(program, ["--service"], env, far, 3)
        if data:
            faults.append("the service sent %d bytes on the console" % len(data))
        if REFUSAL not in log:
            faults.append("the service did not say why: %r" % log)
        if "--map-port COM1 DEVICE" not in log:
            faults.append("the service did not name the --map-port command: %r" % log)
        data, _ = run_for(program, ["COM1"], env, far, 2.5)
        if data:
            faults.append("the window sent %d bytes on the console" % len(data))

        mapped = subprocess.run([program, "--map-port", "COM1", "/dev/ttyS0"], env=env, capture_output=True,
                                text=True, timeout=30)
        if mapped.returncode != 2 or "/dev/ttyS0: is the system console" not in mapped.stderr:
            faults.append("--map-port COM1 /dev/ttyS0: exit %d, %r" % (mapped.returncode, mapped.stderr))

        for source in ("/dev/ttyS0", "ttyS0"):
            watched = subprocess.run([monitor, "--seconds", "3", source], capture_output=True, text=True, timeout=30)
            refusal = "velmkronvex-monitor: /dev/ttyS0: is the system console: the kernel writes its messages there"
            if watched.returncode != 1 or not watched.stderr.startswith(refusal):
                faults.append("velmkronvex-monitor %s: exit %d, %r" % (source, watched.returncode, watched.stderr))

        # The control: the same pty under its own name is a clock line, so the silence above means something.
        with open(store, "a", encoding="latin-1") as f:
            f.write("SerialDevice-COM1=%s\n" % near)
        data, log = run_for(program, ["--service"], env, far, 4)
        if len(data) < 50:
            faults.append("the pty under its own name got %d bytes: the checks above prove nothing (%r)"
                          % (len(data), log))
        watched = subprocess.run([monitor, "--seconds", "1", near], capture_output=True, text=True, timeout=30)
        if watched.returncode != 0:
            faults.append("the monitor on the pty under its own name: exit %d, %r"
                          % (watched.returncode, watched.stderr))
    return rig.report(faults)


def main():
    if sys.argv[1] == rig.INSIDE:
        return inside(sys.argv[2], sys.argv[3])
    missing = [need for need in ("socat", "unshare") if shutil.which(need) is None]
    if os.geteuid() != 0 or missing or not os.path.exists("/dev/ttyS0") or not os.path.exists(CONSOLE_LIST):
        print("needs root, socat, unshare, /dev/ttyS0 and %s: skipped" % CONSOLE_LIST)
        return 77
    return rig.in_mount_namespace(__file__, sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
