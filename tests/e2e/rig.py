"""The end-to-end scripts' shared rig: private folders that go away with the
script, socat pseudo-terminal pairs, waiting, the private network, the
program's environment, reading what reaches a line or a UDP port, the stored
groups the scripts send and the checks of the time-set packets they carry.

Every script imports it the same way:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
    import rig
"""
import atexit
import calendar
import contextlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

_FOLDERS = []


def _remove_folders():
    for folder in reversed(_FOLDERS):
        shutil.rmtree(folder, ignore_errors=True)


atexit.register(_remove_folders)


def folder(prefix="vk-"):
    """A new private folder, removed when the script ends however it ends
    (short of a kill), so a passing run leaves nothing in the temporary folder."""
    path = tempfile.mkdtemp(prefix=prefix)
    _FOLDERS.append(path)
    return path


def wait_for(test, seconds, step=0.05):
    """Waits until test() is true, or `seconds` have passed; says which.
    A string is taken as a path that must come to exist."""
    if isinstance(test, str):
        path = test
        test = lambda: os.path.exists(path)  # noqa: E731
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


class PtyPair:
    """A socat pseudo-terminal pair linked as `where/name` (the program's side,
    `near`) and `where/name-far` (the clocks' side, `far`). As a context it
    goes away at the end of the block; close() takes it away earlier, as a
    device unplugged under the program."""

    def __init__(self, where, name):
        self.near = os.path.join(where, name)
        self.far = os.path.join(where, name + "-far")
        self._proc = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + self.near,
                                       "pty,raw,echo=0,link=" + self.far], stderr=subprocess.DEVNULL)
        if not (wait_for(self.near, 5) and wait_for(self.far, 5)):
            self.close()
            raise SystemExit("socat made no pty pair")

    def close(self):
        if self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


@contextlib.contextmanager
def pty_pair(where, name):
    """A PtyPair for the length of a block; yields (near, far)."""
    with PtyPair(where, name) as pair:
        yield pair.near, pair.far


def have_socat():
    return shutil.which("socat") is not None


def in_private_net():
    """True inside a network namespace that has only the loopback interface,
    the only place where a test may send UDP."""
    # The kernel's own list for this process's namespace: /sys/class/net may
    # still show the machine's interfaces when sysfs was not mounted again.
    return [name for _, name in socket.if_nameindex()] == ["lo"]


def without_display(**extra):
    """The process environment without any display, plus `extra`."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def own_environment(prefix="vk-"):
    """Points this script's environment, and so every program it starts, at a
    private folder: the settings in FOLDER/config, the runtime folder
    FOLDER/run (mode 0700), no display but an offscreen one, log lines on
    standard error. Returns the folder, which goes when the script ends."""
    path = folder(prefix)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)
    os.environ.update(QT_QPA_PLATFORM="offscreen", QT_FORCE_STDERR_LOGGING="1",
                      XDG_CONFIG_HOME=os.path.join(path, "config"), XDG_RUNTIME_DIR=os.path.join(path, "run"))
    os.makedirs(os.environ["XDG_CONFIG_HOME"])
    os.makedirs(os.environ["XDG_RUNTIME_DIR"], mode=0o700)
    return path


def fake_clock(library, **values):
    """The variables that preload the adjtimex stand-in `library`, which
    reports the clock state that `values` (VK_FAKE_...) give. An
    AddressSanitizer build wants its runtime first; the stand-in does not
    disturb it."""
    asan = (os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    return dict(values, LD_PRELOAD=library, ASAN_OPTIONS=asan)


def offscreen(config, **extra):
    """The environment of a program run offscreen with its settings in
    `config` and a runtime folder of its own."""
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config,
                XDG_RUNTIME_DIR=folder("vk-run-"), **extra)


def stop(proc, seconds=10):
    """Ends a process as a session would (SIGTERM), killing it only when it
    does not go; returns its exit code (or "hung") and its standard error
    when that was piped."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        _, errors = proc.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, errors = proc.communicate()
        return "hung", errors
    return proc.returncode, errors


class LineReader:
    """The clocks' side of a serial line, opened at once (so nothing sent
    after this is missed) and read without blocking."""

    def __init__(self, far):
        self._fd = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)

    def chunks(self, seconds, enough=None, done=None):
        """Yields (arrival, bytes) as they come, for `seconds`, until `enough`
        bytes came or until done() is true; then what was left on the line."""
        got = 0
        started = time.monotonic()
        while time.monotonic() - started < seconds and (enough is None or got < enough) and \
                (done is None or not done()):
            try:
                chunk = os.read(self._fd, 4096)
            except BlockingIOError:
                time.sleep(0.02)
                continue
            got += len(chunk)
            yield time.time(), chunk
        if done is not None and done():
            yield time.time(), self.rest()

    def read(self, seconds, enough=None, done=None):
        return b"".join(chunk for _, chunk in self.chunks(seconds, enough, done))

    def rest(self):
        """What is on the line now, without waiting."""
        try:
            return os.read(self._fd, 4096)
        except BlockingIOError:
            return b""

    def close(self):
        if self._fd is not None:
            os.close(self._fd)
            self._fd = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def read_line(far, seconds, enough=None):
    """What reaches the clocks' side of a serial line within `seconds`, or
    until `enough` bytes came."""
    with LineReader(far) as reader:
        return reader.read(seconds, enough)


def run_on_line(command, env, far, seconds, enough=None, stderr=subprocess.DEVNULL):
    """Runs a program for `seconds` (or until `enough` bytes came) while
    reading the line's far side, then ends it as a session would; returns
    what reached the line and the program's standard error (when piped)."""
    with LineReader(far) as reader:
        proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=stderr, text=True)
        data = reader.read(seconds, enough)
        _, errors = stop(proc)
    return data, errors


def udp_receiver(port):
    """A socket that receives the broadcasts sent to `port` (private network only)."""
    if not in_private_net():
        raise SystemExit("UDP is received only inside a private network namespace")
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    receiver.bind(("", port))
    receiver.settimeout(0.1)
    return receiver


def receive(receiver, seconds, count=None, done=None):
    """(arrival, datagram) pairs received within `seconds`, until `count`
    came or until done() is true; arrivals in time.time() seconds."""
    got = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and (count is None or len(got) < count) and (done is None or not done()):
        try:
            data, _ = receiver.recvfrom(4096)
        except socket.timeout:
            continue
        got.append((time.time(), data))
    return got


def clock_texts(receiver, seconds):
    """The text field last sent to each clock within `seconds`: {clock: 20 bytes}."""
    return {data[9]: data[12:32] for _, data in receive(receiver, seconds)}


def drain(receiver):
    """Drops what was already received."""
    receive(receiver, 0.05)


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


def write_settings(extra="", groups=SETTINGS_GROUPS):
    """Writes the settings file where the program will look for it: the
    groups (A and C by default), then `extra`."""
    home = os.environ.get("XDG_CONFIG_HOME")
    if not home:
        raise SystemExit("XDG_CONFIG_HOME must point at a private directory")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "VelmKronvex-M.conf"), "w", encoding="latin-1") as f:
        f.write("[Settings]\n" + groups + extra)


def percentile(values, share):
    """The value below which `share` (0 to 1) of the values lie."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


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


class Checks:
    """A script's named checks: each one counted, each failure kept with its
    detail; with echo, each one is told as it is made."""

    def __init__(self, echo=False):
        self.checked = []
        self.failures = []
        self.echo = echo

    def __call__(self, name, condition, detail=""):
        self.checked.append(name)
        if not condition:
            self.failures.append(f"{name}: {detail}")
        if self.echo:
            print(("ok    " if condition else "FAIL  ") + name + ("" if condition else f": {detail}"), flush=True)

    def summary(self, what):
        """Prints the failures and how many checks held; the script's exit code."""
        for failure in self.failures:
            print("FAIL", failure)
        print(f"{what}: {len(self.checked) - len(self.failures)} of {len(self.checked)} checks held")
        return 1 if self.failures else 0


def report(faults):
    """Prints each fault; the script's exit code (1 when there was any)."""
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


# The argument that tells a script it runs again inside its own mount namespace.
INSIDE = "--inside-mount-namespace"


def in_mount_namespace(script, *args):
    """Runs `script` again, marked with INSIDE, in a mount namespace of its
    own (root only), so that what it mounts goes away with it; its exit code."""
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "--",
                           sys.executable, "-B", os.path.abspath(script), INSIDE, *args]).returncode
