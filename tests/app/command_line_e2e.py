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
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

HELP_START = "Usage: velmkronvex [OPTION...] [ARG]\n"
# How long a run that must stay silent is watched; the control run may take
# longer to send its first packet on a loaded machine.
SILENT_SECONDS = 2.5
CONTROL_SECONDS = 30


def bytes_sent(program, words, folder, far, seconds, enough=None):
    """Runs the program offscreen with these words for `seconds`, or until `enough`
    bytes came, and returns what reached the far pty."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder,
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    # Ended as a session would end it, so the port's lock file goes with it.
    return rig.run_on_line([program] + words, env, far, seconds, enough)[0]


def run_watched(program, words, env, far, seconds):
    """Runs the program to its end (killed after `seconds`); its exit code, stderr and
    what reached the far pty meanwhile."""
    with rig.LineReader(far) as reader:
        proc = subprocess.Popen([program] + words, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        data = reader.read(seconds, done=lambda: proc.poll() is not None)
        if proc.poll() is None:
            proc.kill()
        out, err = proc.communicate()
        data += reader.rest()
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
    env = rig.without_display(XDG_CONFIG_HOME=folder, XDG_RUNTIME_DIR=os.path.join(folder, "run"))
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
        run = subprocess.run([program] + words, env=rig.without_display(XDG_CONFIG_HOME=rig.folder()),
                             capture_output=True, text=True, timeout=30)
        if run.returncode != 0:
            faults.append("%s: exit code %d, stderr %r" % (words, run.returncode, run.stderr))
        if expected is None and not run.stdout.startswith(HELP_START):
            faults.append("%s printed %r" % (words, run.stdout[:200]))
        if expected is not None and run.stdout != expected:
            faults.append("%s printed %r" % (words, run.stdout))

    if not rig.have_socat():
        print("socat not found: the Qt options part is skipped")
        return rig.report(faults) or 77
    folder = rig.folder()
    with rig.pty_pair(folder, "com1") as (near, far):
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

    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
