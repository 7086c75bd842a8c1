#!/usr/bin/env python3
"""The real program's command line. --help and --version answer without a
display. Words that Qt would take as its own options (-reverse, -style X,
-platform X) are the program's argument: they are not recognized, so nothing
is sent, where Qt taking them would leave COM1 open and sending. Two actions
together, a word that is no option, -h and an empty log file path are usage
errors: the usage on stderr, exit code 2, nothing opened. Without a display
the window program says so in one line and exits 1. COM1 is a socat pty
here, so nothing can reach a real serial port.
    usage: command_line_e2e.py PROGRAM"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HELP_START = "Usage: velmkronvex [OPTION...] [ARG]\n"
# How long a run that must stay silent is watched; the control run may take
# longer to send its first packet on a loaded machine.
SILENT_SECONDS = 2.5
CONTROL_SECONDS = 30


def wait_for(path, seconds):
    deadline = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > deadline:
            return False
        time.sleep(0.05)
    return True


def without_display(config=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    if config:
        env["XDG_CONFIG_HOME"] = config
    return env


def bytes_sent(program, words, folder, far, seconds, enough=None):
    """Runs the program offscreen with these words for `seconds`, or until `enough`
    bytes came, and returns what reached the far pty."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder,
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    proc = subprocess.Popen([program] + words, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = b""
    started = time.time()
    while time.time() - started < seconds and (enough is None or len(data) < enough):
        try:
            data += os.read(reader, 4096)
        except BlockingIOError:
            time.sleep(0.02)
    # Ended as a session would end it, so the port's lock file goes with it.
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    os.close(reader)
    return data


def run_watched(program, words, env, far, seconds):
    """Runs the program to its end (killed after `seconds`); its exit code, stderr and
    what reached the far pty meanwhile."""
    reader = os.open(far, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    proc = subprocess.Popen([program] + words, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    data = b""
    started = time.time()
    while proc.poll() is None and time.time() - started < seconds:
        try:
            data += os.read(reader, 4096)
        except BlockingIOError:
            time.sleep(0.02)
    if proc.poll() is None:
        proc.kill()
    out, err = proc.communicate()
    try:
        data += os.read(reader, 4096)
    except BlockingIOError:
        pass
    os.close(reader)
    return proc.returncode, out, err, data


def usage_faults(program, folder, far):
    faults = []
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder,
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    for words in (["--service", "--list-ports"], ["--list-ports", "--service"], ["--help", "--version"],
                  ["--service", "--map-port", "COM2", far], ["--bogus"], ["--bogus", "COM1"], ["-h"],
                  ["--log-file", "", "COM1"], ["--log-file", "", "--service"]):
        code, out, err, data = run_watched(program, words, env, far, SILENT_SECONDS)
        if code != 2:
            faults.append("%s: exit code %s" % (words, code))
        if not err.startswith("velmkronvex: ") or "\n\n" + HELP_START not in err or out:
            faults.append("%s: stdout %r, stderr %r" % (words, out[:100], err[:300]))
        if data:
            faults.append("%s: %d bytes went out on COM1" % (words, len(data)))
    # No display: one line that says so and names the service, exit 1, nothing sent.
    env = without_display(folder)
    env["XDG_RUNTIME_DIR"] = os.path.join(folder, "run")
    code, out, err, data = run_watched(program, ["COM1"], env, far, 30)
    expected = ("velmkronvex: the window program needs a display (DISPLAY is not set); to send without windows, "
                "run: velmkronvex --service COM1\n")
    if code != 1 or err != expected or data:
        faults.append("no display: exit code %s, stderr %r, %d bytes sent" % (code, err, len(data)))
    return faults


def main():
    program = sys.argv[1]
    faults = []

    for words, expected in ((["--help"], None), (["--version"], "VelmKronvex-M 2.1\n")):
        with tempfile.TemporaryDirectory() as config:
            run = subprocess.run([program] + words, env=without_display(config), capture_output=True, text=True,
                                 timeout=30)
        if run.returncode != 0:
            faults.append("%s: exit code %d, stderr %r" % (words, run.returncode, run.stderr))
        if expected is None and not run.stdout.startswith(HELP_START):
            faults.append("%s printed %r" % (words, run.stdout[:200]))
        if expected is not None and run.stdout != expected:
            faults.append("%s printed %r" % (words, run.stdout))

    if shutil.which("socat") is None:
        print("socat not found: the Qt options part is skipped")
        print("\n".join(faults) or "ok")
        return 1 if faults else 77
    with tempfile.TemporaryDirectory() as folder:
        near = os.path.join(folder, "com1")
        far = os.path.join(folder, "clocks")
        socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far],
                                 stderr=subprocess.DEVNULL)
        try:
            if not (wait_for(near, 5) and wait_for(far, 5)):
                print("socat made no pty pair")
                return 1
            os.makedirs(os.path.join(folder, "run"), mode=0o700)
            with open(os.path.join(folder, "VelmKronvex-M.conf"), "w") as f:
                f.write("[Settings]\nTimeWarn=False\nSerialDevice-COM1=%s\n"
                        "Group-A=1-2\\t8\\t30\\tLOBBY\\t0\n" % near)
            # The control run: COM1 given in words reaches the pty, so silence below means something.
            if len(bytes_sent(program, ["COM1"], folder, far, CONTROL_SECONDS, 50)) < 50:
                faults.append("COM1 sent nothing: the check below would prove nothing")
            for words in (["-reverse"], ["-style", "fusion"], ["-platform", "offscreen"]):
                sent = bytes_sent(program, words, folder, far, SILENT_SECONDS)
                if sent:
                    faults.append("%s was taken by Qt: %d bytes went out on COM1" % (words, len(sent)))
            faults += usage_faults(program, folder, far)
        finally:
            socat.kill()
            socat.wait()

    print("\n".join(faults) or "ok")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
