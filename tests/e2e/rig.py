"""The end-to-end scripts' shared rig: private folders that go away with the
script, socat pseudo-terminal pairs, waiting, the private network, the
program's environment, and reading what reaches a line.

Every script imports it the same way:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
    import rig
"""
import atexit
import contextlib
import os
import shutil
import signal
import socket
import subprocess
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


@contextlib.contextmanager
def pty_pair(where, name):
    """A socat pseudo-terminal pair linked as `where/name` (the program's side)
    and `where/name-far` (the clocks' side); yields (near, far)."""
    near = os.path.join(where, name)
    far = os.path.join(where, name + "-far")
    proc = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far],
                            stderr=subprocess.DEVNULL)
    try:
        if not (wait_for(near, 5) and wait_for(far, 5)):
            raise SystemExit("socat made no pty pair")
        yield near, far
    finally:
        proc.kill()
        proc.wait()


def have_socat():
    return shutil.which("socat") is not None


def in_private_net():
    """True inside a network namespace that has only the loopback interface,
    the only place where a test may send UDP."""
    return sorted(os.listdir("/sys/class/net")) == ["lo"]


def without_display(**extra):
    """The process environment without any display, plus `extra`."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def offscreen(config, **extra):
    """The environment of a program run offscreen with its settings in
    `config` and a runtime folder of its own."""
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config,
                XDG_RUNTIME_DIR=folder("vk-run-"), **extra)


def stop(proc, seconds=10):
    """Ends a process as a session would (SIGTERM), killing it only when it
    does not go; returns its exit code, or "hung"."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "hung"
    return proc.returncode


def read_line(far, seconds, enough=None):
    """What reaches the clocks' side of a serial line within `seconds`, or
    until `enough` bytes came."""
    reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    data = b""
    started = time.monotonic()
    try:
        while time.monotonic() - started < seconds and (enough is None or len(data) < enough):
            try:
                data += os.read(reader, 4096)
            except BlockingIOError:
                time.sleep(0.02)
    finally:
        os.close(reader)
    return data


def udp_receiver(port):
    """A socket that receives the broadcasts sent to `port` (private network only)."""
    if not in_private_net():
        raise SystemExit("UDP is received only inside a private network namespace")
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.bind(("", port))
    receiver.settimeout(0.2)
    return receiver


def receive(receiver, seconds, count=None):
    """(arrival, datagram) pairs received within `seconds`, or until `count`
    came; arrivals in time.time() seconds."""
    got = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and (count is None or len(got) < count):
        try:
            data, _ = receiver.recvfrom(512)
        except socket.timeout:
            continue
        got.append((time.time(), data))
    return got
