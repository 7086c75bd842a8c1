#!/usr/bin/env python3
"""The system service without systemd, as far as it can be shown here: its
user and group made by the shipped sysusers.d file (systemd-sysusers into a
copy of /etc), the state and runtime directories made as systemd makes them,
the service run as that user through runuser. A member of the group reaches
it with --status, --import-groups and --export-groups; a user outside the
group is refused by the socket's mode and told so; its store is the state
directory's, readable by the service's user alone.

Runs as root inside a private network namespace and a mount namespace of its
own: the copied /etc files are bound over the real ones and /var/lib and /run
are empty tmpfs mounts there, so nothing of this machine changes.
    usage: system_service_e2e.py PROGRAM SYSUSERS_FILE FAKE_ADJTIMEX_LIBRARY"""

import grp
import json
import os
import pwd
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import clock_texts, drain, fake_clock, receive, report, udp_receiver  # noqa: E402

PORT = 47060
LINK = "UDP%d" % PORT
STATE = "/var/lib/velmkronvex/" + LINK
RUNTIME = "/run/velmkronvex/" + LINK
SOCKET = RUNTIME + "/socket"
STORE = STATE + "/VelmKronvex-M.conf"
TEST_USERS = """u vkmember - "member of velmkronvex"
u vkother - "not a member"
m vkmember velmkronvex
"""


class Rig:
    def __init__(self, program, fake):
        self.program, self.fake, self.faults = program, fake, []

    def env(self, clock=False):
        env = ["env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8", "QT_FORCE_STDERR_LOGGING=1"]
        if clock:
            env += ["%s=%s" % item for item in fake_clock(self.fake, VK_FAKE_MAXERROR_US="1200").items()]
        return env

    def run_as(self, user, *words, stdin=None):
        command = ([] if user == "root" else ["runuser", "-u", user, "--"]) + self.env() + [self.program, *words]
        result = subprocess.run(command, input=stdin, capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout, result.stderr

    def start_service(self):
        return subprocess.Popen(["runuser", "-u", "velmkronvex", "--"] + self.env(clock=True) +
                                [self.program, "--service", "--system", LINK],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def expect(self, what, condition, detail=""):
        if not condition:
            self.faults.append("%s: %s" % (what, detail) if detail else what)


def frame(kind, body=b""):
    payload = b"VKMS" + bytes([2, kind]) + body
    return len(payload).to_bytes(4, "big") + payload


def text(value):
    return len(value).to_bytes(2, "big") + value


def hand_off(group, clocks, label, command):
    bits = bytearray(13)
    for clock in clocks:
        bits[clock // 8] |= 0x80 >> (clock % 8)
    return frame(2, group.to_bytes(2, "big") + bytes(bits) + (8).to_bytes(2, "big") + (30).to_bytes(2, "big") +
                 text(label) + command.to_bytes(2, "big") + (0).to_bytes(4, "big"))


class Peer:
    """A window's side of the socket, spoken byte by byte."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(20)
        self.socket.connect(SOCKET)
        self.buffer = b""
        self.send(frame(1, text(b"test") + text(b"")))

    def send(self, data):
        self.socket.sendall(data)

    def next_kind(self, wanted):
        """The body of the next message of one of the wanted kinds (5, refused, always counts)."""
        while True:
            while len(self.buffer) < 4 or len(self.buffer) < 4 + int.from_bytes(self.buffer[:4], "big"):
                chunk = self.socket.recv(65536)
                if not chunk:
                    return None, b""
                self.buffer += chunk
            length = int.from_bytes(self.buffer[:4], "big")
            body, self.buffer = self.buffer[4:4 + length], self.buffer[4 + length:]
            if body[5] in wanted or body[5] == 5:
                return body[5], body[6:]

    def close(self):
        self.socket.close()


def manufacturing(rig, receiver):
    # A command without the password is refused, and the connection ends.
    peer = Peer()
    peer.send(hand_off(1, [7], b"B", 172))
    kind, body = peer.next_kind({3})
    rig.expect("a command without the password", kind == 5 and
               body[2:] == b"The service refused a message: command 172 needs the manufacturing password", repr(body))
    peer.close()
    peer = Peer()
    peer.send(frame(12, text(b"wrong")))
    kind, body = peer.next_kind({13})
    rig.expect("a wrong password", (kind, body) == (13, b"\x00"), "%s %r" % (kind, body))
    # The factory password: the service's store holds no hash of its own.
    peer.send(frame(12, text(b"pelwick")))
    kind, body = peer.next_kind({13})
    rig.expect("the right password", (kind, body) == (13, b"\x01"), "%s %r" % (kind, body))
    drain(receiver)
    peer.send(hand_off(1, [7], b"B", 172))
    kind, body = peer.next_kind({3})
    rig.expect("the command is taken", (kind, body) == (3, b"\x00\x01"), "%s %r" % (kind, body))
    commands = [data[8] for _, data in receive(receiver, 3) if data[9] == 7]
    rig.expect("clock 7 had the command once", commands[:1] == [172] and commands[1:].count(172) == 0, str(commands))
    peer.close()
    with open(STORE, encoding="utf-8") as f:
        rig.expect("the window's group is stored by the service, without its command",
                   "Group-B=7\\t8\\t30\\tB\\t0" in f.read())


def window(rig, user):
    """The window of a user for the system service, offscreen; what it logged in 8 s."""
    home = tempfile.mkdtemp(prefix="vk-home-")
    # The user's own store: the start-up clock warning switched off, so the window opens at once.
    with open(os.path.join(home, "VelmKronvex-M.conf"), "w") as f:
        f.write("[Settings]\nTimeWarn=False\n")
    for path in (home, os.path.join(home, "VelmKronvex-M.conf")):
        os.chown(path, pwd.getpwnam(user).pw_uid, -1)
    proc = subprocess.Popen(["runuser", "-u", user, "--", "env", "-i", "PATH=/usr/bin:/bin", "HOME=" + home,
                             "XDG_CONFIG_HOME=" + home, "XDG_RUNTIME_DIR=" + home, "QT_QPA_PLATFORM=offscreen",
                             "QT_FORCE_STDERR_LOGGING=1", rig.program, "--system", LINK],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(8)
    _, log = stop(proc)
    shutil.rmtree(home, ignore_errors=True)
    return log


def stop(proc):
    # The program itself is ended (runuser would end it and report the signal as its own status).
    try:
        with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
            children = [int(pid) for pid in f.read().split()]
    except OSError:
        children = []
    for child in children:
        os.kill(child, signal.SIGTERM)
    try:
        _, log = proc.communicate(timeout=15)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, log = proc.communicate()
    return proc.returncode, log


def make_users(sysusers, root):
    etc = os.path.join(root, "etc")
    os.makedirs(etc)
    for name in ("passwd", "group", "shadow", "gshadow"):
        if os.path.exists("/etc/" + name):
            shutil.copy2("/etc/" + name, os.path.join(etc, name))
    tests = os.path.join(root, "test-users.conf")
    with open(tests, "w") as f:
        f.write(TEST_USERS)
    subprocess.run(["systemd-sysusers", "--root=" + root, sysusers, tests], check=True)
    for name in ("passwd", "group", "shadow", "gshadow"):
        if os.path.exists(os.path.join(etc, name)):
            subprocess.run(["mount", "--bind", os.path.join(etc, name), "/etc/" + name], check=True)


def make_directories():
    """As systemd makes StateDirectory= and RuntimeDirectory= for the unit."""
    for top in ("/var/lib", "/run"):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=0755", "tmpfs", top], check=True)
    # As the system has it: every user's line locks.
    os.makedirs("/run/lock")
    os.chmod("/run/lock", 0o1777)
    service = pwd.getpwnam("velmkronvex")
    for path, mode in ((STATE, 0o750), (RUNTIME, 0o770)):
        os.makedirs(path)
        os.chown(path, service.pw_uid, service.pw_gid)
        os.chmod(path, mode)


def checks(rig):
    group = grp.getgrnam("velmkronvex")
    rig.expect("the group velmkronvex holds the member only", group.gr_mem == ["vkmember"], str(group.gr_mem))
    rig.expect("velmkronvex is in dialout", "velmkronvex" in grp.getgrnam("dialout").gr_mem)
    user = pwd.getpwnam("velmkronvex")
    rig.expect("the system user's home", user.pw_dir == "/var/lib/velmkronvex", user.pw_dir)
    rig.expect("a system user", user.pw_uid < 1000, str(user.pw_uid))

    receiver = udp_receiver(PORT)
    service = rig.start_service()
    try:
        deadline = time.time() + 15
        while not os.path.exists(SOCKET) and time.time() < deadline:
            time.sleep(0.1)
        info = os.stat(SOCKET)
        rig.expect("the socket is a socket of the service's user and group, mode 0660",
                   stat.S_ISSOCK(info.st_mode) and stat.S_IMODE(info.st_mode) == 0o660
                   and info.st_uid == user.pw_uid and info.st_gid == group.gr_gid,
                   "%o %d %d" % (info.st_mode, info.st_uid, info.st_gid))
        private = os.stat(RUNTIME + "/private")
        rig.expect("the private runtime folder", stat.S_IMODE(private.st_mode) == 0o700
                   and private.st_uid == user.pw_uid, "%o" % private.st_mode)

        code, out, err = rig.run_as("vkmember", "--status", "--system", LINK)
        rig.expect("a member's status: exit 0", code == 0, "%s %r %r" % (code, out, err))
        rig.expect("a member's status", out.startswith("VELMKRONVEX OK - UDP:%d sending to 0 clocks | " % PORT), out)

        code, out, err = rig.run_as("vkmember", "--import-groups", "-", "--system", LINK,
                                    stdin="A=1-2\t8\t30\tLOBBY\t01:30:00\n")
        rig.expect("a member's import", code == 0 and out ==
                   "Imported 1 group from <standard input> into the system service velmkronvex@%s; its sender takes "
                   "them at its next ticks\n" % LINK, "%s %r %r" % (code, out, err))
        time.sleep(1.0)
        texts = clock_texts(receiver, 3)
        rig.expect("the service sends the member's groups",
                   texts == {1: b"       LOBBY        ", 2: b"       LOBBY        "}, str(texts))
        store = os.stat(STORE)
        rig.expect("the store is the service user's alone", stat.S_IMODE(store.st_mode) == 0o600
                   and store.st_uid == user.pw_uid, "%o %d" % (store.st_mode, store.st_uid))
        with open(STORE, encoding="utf-8") as f:
            rig.expect("the store holds the group", "Group-A=1-2\\t8\\t30\\tLOBBY\\t01:30:00" in f.read())

        code, out, err = rig.run_as("vkmember", "--export-groups", "-", "--system", LINK)
        rig.expect("a member's export", code == 0 and out.endswith("\nA=1-2\t8\t30\tLOBBY\t01:30:00\n"), out + err)
        code, out, err = rig.run_as("vkmember", "--status", "--system", "--json")
        rig.expect("a member's status of the one system service, as JSON", code == 0 and
                   [c["clock"] for c in json.loads(out or "{}").get("clocks", [])] == [1, 2], out + err)
        code, out, err = rig.run_as("root", "--status", "--system", LINK)
        rig.expect("root's status", code == 0, out + err)

        denied = "permission denied on %s: only members of group velmkronvex may talk to the system service " \
                 "velmkronvex@%s" % (SOCKET, LINK)
        for words in (["--system", LINK], ["--system"]):
            code, out, err = rig.run_as("vkother", "--status", *words)
            rig.expect("a non-member's status %s" % words, code == 3 and out == "VELMKRONVEX UNKNOWN - %s\n" % denied,
                       "%s %r %r" % (code, out, err))
        before = open(STORE, "rb").read()
        code, out, err = rig.run_as("vkother", "--import-groups", "-", "--system", LINK, stdin="B=9\t0\t0\tX\t0\n")
        rig.expect("a non-member's import", code == 1 and err == "velmkronvex: %s\n" % denied,
                   "%s %r %r" % (code, out, err))
        rig.expect("a non-member's import stored nothing", open(STORE, "rb").read() == before)
        code, out, err = rig.run_as("vkother", "--export-groups", "-", "--system", LINK)
        rig.expect("a non-member's export", code == 1 and err == "velmkronvex: %s\n" % denied,
                   "%s %r %r" % (code, out, err))

        manufacturing(rig, receiver)
        log = window(rig, "vkmember")
        rig.expect("a member's window edits for the service", "Only members" not in log and "Error" not in log, log)
        log = window(rig, "vkother")
        rig.expect("a non-member's window is told", "Only members of the group velmkronvex may edit the system "
                   "service velmkronvex@%s. An administrator adds you with: usermod -aG velmkronvex vkother then log "
                   "in again." % LINK in log, log)
    finally:
        code, log = stop(service)
        print(log)
    rig.expect("the service ended cleanly", code == 0, str(code))
    rig.expect("the service started with the state directory's store",
               "Starting with the settings in %s" % STORE in log, log)
    # Two test peers and the member's window; the non-member's never got in.
    rig.expect("the member's window edited for the service", log.count("A window edits for this service") == 3, log)
    rig.expect("the password is never logged", "pelwick" not in log and "wrong" not in log.replace(
        "A window gave a wrong manufacturing password", ""), log)

    # With the service stopped (systemd removes its runtime directory), root imports into the store
    # itself; the file stays the service user's, and the next start sends it.
    shutil.rmtree(RUNTIME)
    code, out, err = rig.run_as("root", "--import-groups", "-", "--system", LINK, stdin="C=5\t15\t16\tHALL\t0\n")
    rig.expect("root's import into the store", code == 0 and out ==
               "Imported 1 group from <standard input> into the settings in %s\n" % STORE, "%s %r %r" % (code, out, err))
    store = os.stat(STORE)
    rig.expect("the store written by root is still the service user's", store.st_uid == user.pw_uid
               and store.st_gid == user.pw_gid and stat.S_IMODE(store.st_mode) == 0o600,
               "%d %d %o" % (store.st_uid, store.st_gid, store.st_mode))
    code, out, err = rig.run_as("vkmember", "--status", "--system", LINK)
    rig.expect("the status of a stopped service", code == 3 and out ==
               "VELMKRONVEX UNKNOWN - the system service velmkronvex@%s is not running (nothing answers on %s)\n"
               % (LINK, SOCKET), "%s %r" % (code, out))
    receiver.close()

    # The serial mappings of a system service are in its store: root sets them there.
    serial_state = "/var/lib/velmkronvex/COM3"
    os.makedirs(serial_state)
    os.chown(serial_state, user.pw_uid, user.pw_gid)
    os.chmod(serial_state, 0o750)
    socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=/run/vk-near", "pty,raw,echo=0,link=/run/vk-far"],
                             stderr=subprocess.DEVNULL) if shutil.which("socat") else None
    if socat:
        try:
            deadline = time.time() + 10
            while not os.path.exists("/run/vk-near") and time.time() < deadline:
                time.sleep(0.05)
            code, out, err = rig.run_as("root", "--system", "--map-port", "COM3", "/run/vk-near", "COM3")
            rig.expect("root maps COM3 of the system service", code == 0, "%s %r %r" % (code, out, err))
            with open(serial_state + "/VelmKronvex-M.conf", encoding="utf-8") as f:
                rig.expect("the mapping is in the service's store", "SerialDevice-COM3=/run/vk-near" in f.read())
            rig.expect("the store stays the service user's",
                       os.stat(serial_state + "/VelmKronvex-M.conf").st_uid == user.pw_uid)
            code, out, err = rig.run_as("vkmember", "--system", "--map-port", "COM3", "/run/vk-near", "COM3")
            rig.expect("a member may not change the service's store", code == 1 and err ==
                       "velmkronvex: permission denied on %s/VelmKronvex-M.conf: run this as root or velmkronvex\n"
                       % serial_state, "%s %r" % (code, err))
        finally:
            socat.terminate()
            socat.wait()


def main():
    program, sysusers, fake = sys.argv[1:4]
    if os.environ.get("VK_IN_MOUNT_NAMESPACE") != "1":
        if os.geteuid() != 0 or not shutil.which("systemd-sysusers") or not shutil.which("runuser"):
            print("needs root, systemd-sysusers and runuser: test skipped")
            return 77
        env = dict(os.environ, VK_IN_MOUNT_NAMESPACE="1")
        return subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable, "-B",
                               os.path.abspath(__file__), *sys.argv[1:]], env=env).returncode
    root = tempfile.mkdtemp(prefix="vk-system-")
    os.chmod(root, 0o755)
    rig = Rig(program, fake)
    try:
        make_users(sysusers, root)
        make_directories()
        checks(rig)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return report(rig.faults)


if __name__ == "__main__":
    sys.exit(main())
