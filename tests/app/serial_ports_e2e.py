#!/usr/bin/env python3
"""The serial port commands of the real program, over socat pty pairs.
--map-port maps COM3 to one pty, --list-ports shows it, the program started
with COM3 sends whole packets to that pty, and bad mappings leave the store
as it was. The sender aid shows the open-failure messages: a missing mapped device,
a device whose lock file another process holds (or, stale, nobody cannot remove),
and (as root, through runuser) a device the user nobody may not open.
    usage: serial_ports_e2e.py PROGRAM SENDER_AID"""
import grp
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import PACKET_SIZE, SETTINGS_GROUPS, order_faults, packet_faults  # noqa: E402
import rig  # noqa: E402

SEND_SECONDS = 4
STORE = "VelmKronvex-M.conf"


def env_for(config):
    """No display at all: the port commands must not need one."""
    return rig.without_display(XDG_CONFIG_HOME=config)


def run(program, words, config, user=None):
    command = [program] + words
    env = env_for(config)
    if user:
        runtime = rig.folder("vk-run-")
        shutil.chown(runtime, user)
        env["XDG_RUNTIME_DIR"] = runtime
        # The line locks where this user may create them, as in /run/lock.
        env["VELMKRONVEX_LOCK_DIR"] = runtime
        command = ["runuser", "-u", user, "--", "env"] + ["%s=%s" % kv for kv in env.items()] + command
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)


def store_bytes(config):
    with open(os.path.join(config, STORE), "rb") as f:
        return f.read()


def write_store(config, extra):
    with open(os.path.join(config, STORE), "w", encoding="latin-1") as f:
        f.write("[Settings]\nTimeWarn=False\n" + SETTINGS_GROUPS + extra)


def readable_store(config_root, prefix, extra):
    """A settings folder below config_root with a store every user may read."""
    config = tempfile.mkdtemp(prefix=prefix, dir=config_root)
    os.chmod(config, 0o755)
    write_store(config, extra)
    os.chmod(os.path.join(config, STORE), 0o644)
    return config


def packets_from(program, words, config, far):
    # Ended the way a session ends, so the port and its lock file are released.
    return rig.run_on_line([program] + words, rig.offscreen(config), far, SEND_SECONDS)[0]


def check_refusals(program, config, faults):
    folder = rig.folder("vk-ports-")
    plain = os.path.join(folder, "plain")
    open(plain, "w").close()
    cases = [
        (["--map-port", "COM3", "/nonexistent"], "velmkronvex: --map-port: /nonexistent: No such file or directory\n"),
        (["--map-port", "COM3", folder], "velmkronvex: --map-port: %s: is a directory, not a serial device\n" % folder),
        (["--map-port", "COM3", plain], "velmkronvex: --map-port: %s: is not a character device\n" % plain),
        (["--map-port", "COM3", "/dev/null"], "velmkronvex: --map-port: /dev/null: is not a terminal device\n"),
        (["--map-port", "COM0", "/dev/null"], "velmkronvex: --map-port: \"COM0\" is not a serial port: COM1 to COM32767\n"),
        (["--map-port", "COM32768", "/dev/null"],
         "velmkronvex: --map-port: \"COM32768\" is not a serial port: COM1 to COM32767\n"),
        (["--map-port", "COM3"], None),
        (["--map-port"], None),
    ]
    before = store_bytes(config)
    for words, message in cases:
        result = run(program, words, config)
        if result.returncode == 0:
            faults.append("%s: exit code 0" % words)
        lines = result.stderr.splitlines()
        if message is not None and result.stderr != message:
            faults.append("%s: stderr %r" % (words, result.stderr))
        if message is None and (not lines or "--map-port needs COM<n> DEVICE" not in lines[0]):
            faults.append("%s: stderr %r" % (words, result.stderr))
        if result.stdout:
            faults.append("%s: stdout %r" % (words, result.stdout))
        if store_bytes(config) != before:
            faults.append("%s changed the store" % words)


def check_permissions(aid, program, device, pty_of_a, config_root, faults):
    """As nobody: a pty in a group with read and write names that group; a
    root-only pty asks for an administrator, never for root's group. The
    device is reached through this run's own link, so a lock file that an
    earlier, killed run left for the pty's own name cannot get in the way."""
    if os.geteuid() != 0 or shutil.which("runuser") is None:
        print("not root or no runuser: the permission checks are skipped")
        return
    try:
        dialout = grp.getgrnam("dialout")
    except KeyError:
        print("no dialout group: the permission checks are skipped")
        return
    config = readable_store(config_root, "vk-nobody-", "SerialDevice-COM4=%s\n" % device)
    real = os.path.realpath(device)
    saved = os.stat(real)
    try:
        os.chown(real, 0, dialout.gr_gid)
        os.chmod(real, 0o660)
        result = run(aid, ["COM4", "0"], config, user="nobody")
        print(result.stdout)
        expected = ("Comm Port \"COM4\" cannot be opened\n%s: Permission denied\n"
                    "The device belongs to group dialout. To join it, run:\n"
                    "sudo usermod -a -G dialout nobody\nthen log out and in again.\n" % device)
        if expected not in result.stdout:
            faults.append("group dialout: message %r" % result.stdout)
        listed = run(program, ["--list-ports"], config, user="nobody")
        print(listed.stdout)
        if listed.returncode != 0 or "no (permission)" not in listed.stdout or \
                "sudo usermod -a -G dialout nobody" not in listed.stdout:
            faults.append("list as nobody: %r %r" % (listed.stdout, listed.stderr))

        # nobody may not write root's store: refused, nothing said to be stored.
        before = store_bytes(config)
        refused = run(program, ["--map-port", "COM6", pty_of_a], config, user="nobody")
        if refused.returncode == 0 or refused.stdout or \
                not refused.stderr.startswith("velmkronvex: --map-port: the settings cannot be written: ") or \
                store_bytes(config) != before:
            faults.append("read-only store: %d %r %r" % (refused.returncode, refused.stdout, refused.stderr))

        os.chown(real, 0, 0)
        os.chmod(real, 0o600)
        result = run(aid, ["COM4", "0"], config, user="nobody")
        print(result.stdout)
        first = "Comm Port \"COM4\" cannot be opened\n%s: Permission denied\nOnly root may open it" % device
        if first not in result.stdout or "administrator" not in result.stdout:
            faults.append("root only: message %r" % result.stdout)
        if "usermod" in result.stdout:
            faults.append("root only: advises joining a group")
    finally:
        os.chown(real, saved.st_uid, saved.st_gid)
        os.chmod(real, saved.st_mode & 0o7777)


def check_lock_file(aid, config_root, device, faults):
    """QSerialPort's own lock file refuses the device: the message names the file, its owner and the
    process it names; a stale one that this user cannot remove says so. The device is reached
    through this run's own link, whose lock file no other run can have left."""
    folder = "/var/lock"
    if not os.access(folder, os.W_OK):
        print("%s cannot be written here: the lock file part is skipped" % folder)
        return
    lock = os.path.join(folder, "LCK.." + device.replace("/", "_"))
    config = readable_store(config_root, "vk-lock-", "SerialDevice-COM7=%s\n" % device)
    real = os.path.realpath(device)
    saved = os.stat(real)
    try:
        # Held by a running process (this one, as QLockFile writes it).
        with open(lock, "w") as f:
            f.write("%d\n%s\n%s\n" % (os.getpid(), os.path.realpath(sys.executable), socket.gethostname()))
        held = run(aid, ["COM7", "0"], config)
        print(held.stdout)
        expected = ("%s: locked by the file %s of user root for process %d, which is running\n"
                    % (device, lock, os.getpid()))
        if expected not in held.stdout:
            faults.append("lock file held: message %r" % held.stdout)
        if os.geteuid() == 0 and shutil.which("runuser"):
            # Stale, of root, in a folder where nobody cannot remove it.
            ended = subprocess.Popen(["true"])
            ended.wait()
            with open(lock, "w") as f:
                f.write("%d\nminicom\n%s\n" % (ended.pid, socket.gethostname()))
            os.chmod(lock, 0o644)
            os.chmod(real, 0o666)
            # Root's run above took the others' permissions off the settings file.
            os.chmod(os.path.join(config, STORE), 0o644)
            stale = run(aid, ["COM7", "0"], config, user="nobody")
            print(stale.stdout)
            expected = ("%s: locked by the file %s of user root for process %d, which has ended; remove the "
                        "file to free the device\n" % (device, lock, ended.pid))
            if expected not in stale.stdout:
                faults.append("stale lock file: message %r" % stale.stdout)
    finally:
        if os.path.exists(lock):
            os.unlink(lock)
        os.chmod(real, saved.st_mode & 0o7777)


def main():
    program, aid = sys.argv[1], sys.argv[2]
    if not rig.have_socat():
        print("socat not found: test skipped")
        return 77
    faults = []
    root = rig.folder("vk-serial-ports-")
    os.chmod(root, 0o755)
    config = os.path.join(root, "config")
    os.mkdir(config)
    with rig.pty_pair(root, "a") as (near_a, far_a), rig.pty_pair(root, "b") as (near_b, _):
        pty_a, pty_b = os.path.realpath(near_a), os.path.realpath(near_b)
        write_store(config, "")

        mapped = run(program, ["--map-port", "COM3", pty_a], config)
        if (mapped.returncode, mapped.stdout, mapped.stderr) != (0, "COM3 now opens %s\n" % pty_a, ""):
            faults.append("--map-port COM3 %s: %d %r %r" % (pty_a, mapped.returncode, mapped.stdout, mapped.stderr))
        if ("\nSerialDevice-COM3=%s\n" % pty_a).encode() not in store_bytes(config):
            faults.append("store after --map-port: %r" % store_bytes(config))

        check_refusals(program, config, faults)

        listed = run(program, ["--list-ports"], config)
        print(listed.stdout)
        rows = [line.split() for line in listed.stdout.splitlines()]
        if listed.returncode != 0 or listed.stderr:
            faults.append("--list-ports: exit %d, stderr %r" % (listed.returncode, listed.stderr))
        if not any(row[:2] == ["COM3", pty_a] and row[-1] == "yes" for row in rows if row):
            faults.append("--list-ports does not show COM3 on %s" % pty_a)
        if pty_b in listed.stdout:
            faults.append("--list-ports shows the unmapped pty %s" % pty_b)
        if "Pseudo-terminals and devices the system does not report are listed only when a\n" not in listed.stdout:
            faults.append("--list-ports does not say why the other pty is missing")

        data = packets_from(program, ["COM3"], config, far_a)
        whole = len(data) // PACKET_SIZE
        print("%d packets through COM3" % whole)
        if len(data) % PACKET_SIZE:
            faults.append("%d bytes: not whole packets" % len(data))
        if whole < 4:
            faults.append("only %d packets through COM3" % whole)
        packets = [data[i * PACKET_SIZE:(i + 1) * PACKET_SIZE] for i in range(whole)]
        for packet in packets:
            faults += packet_faults(packet)
        faults += order_faults([packet[9] for packet in packets])

        # A missing device that a setting maps names itself; the mapping, which is right, is not undone.
        with open(os.path.join(config, STORE), "a") as f:
            f.write("SerialDevice-COM5=/nonexistent/vk-tty\n")
        missing = run(aid, ["COM5", "0"], config)
        print(missing.stdout)
        expected = ("Comm Port \"COM5\" cannot be opened\n/nonexistent/vk-tty: No such file or directory\n"
                    "SerialDevice-COM5 maps COM5 to this device: is it plugged in?\n")
        if expected not in missing.stdout:
            faults.append("missing device: message %r" % missing.stdout)
        if "--map-port COM5" in missing.stdout:
            faults.append("missing device: told to map COM5 elsewhere")

        check_lock_file(aid, root, near_b, faults)
        check_permissions(aid, program, near_b, pty_a, root, faults)

    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
