#!/usr/bin/env python3
"""--metrics-file with a real service inside a private network namespace:
the file is in the Prometheus text exposition format (checked by promtool
where Debian's prometheus package is installed, and always by the checks
below), replaced whole every 15 s and at the end, readable by all; its
counters rise from one write to the next. A folder that cannot be written is
logged once and the service sends on.
    usage: metrics_e2e.py PROGRAM FAKE_ADJTIMEX_LIBRARY"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402
from rig import report, write_settings  # noqa: E402

PORT = 47050
SAMPLE = re.compile(r'^(?P<name>[a-zA-Z_:][a-zA-Z0-9_:]*)\{(?P<labels>[^}]*)\} (?P<value>-?[0-9]+(\.[0-9]+)?)$')
LABEL = re.compile(r'^[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*"$')


def format_faults(text):
    """What promtool would also refuse, checked without it: every sample belongs
    to a family announced by HELP and TYPE before it, names and labels are
    well formed, counters end in _total, and no family comes twice."""
    faults = []
    helps, types, seen = set(), {}, []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        if line.startswith("# HELP "):
            helps.add(line.split(" ")[2])
            continue
        if line.startswith("# TYPE "):
            _, _, name, kind = line.split(" ")
            if name in types:
                faults.append("line %d: family %s announced twice" % (number, name))
            types[name] = kind
            if kind == "counter" and not name.endswith("_total"):
                faults.append("line %d: counter %s does not end in _total" % (number, name))
            continue
        match = SAMPLE.match(line)
        if not match:
            faults.append("line %d is no sample: %r" % (number, line))
            continue
        name = match.group("name")
        if name not in types or name not in helps:
            faults.append("line %d: %s without HELP and TYPE before it" % (number, name))
        if not name.startswith("velmkronvex_"):
            faults.append("line %d: %s without the velmkronvex_ prefix" % (number, name))
        for label in match.group("labels").split(","):
            if not LABEL.match(label):
                faults.append("line %d: label %r" % (number, label))
        seen.append(line.rsplit(" ", 1)[0])
    if len(seen) != len(set(seen)):
        faults.append("a sample comes twice")
    if not text.endswith("\n"):
        faults.append("the last line has no line end")
    return faults


def samples(text):
    values = {}
    for line in text.split("\n"):
        match = SAMPLE.match(line)
        if match:
            values[line.rsplit(" ", 1)[0]] = float(match.group("value"))
    return values


def wait_for_change(path, before, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            with open(path) as f:
                text = f.read()
            if text != before:
                return text
        except FileNotFoundError:
            pass
        time.sleep(0.2)
    return None


def main():
    program, fake = sys.argv[1], sys.argv[2]
    folder = rig.own_environment("vk-metrics-")
    faults = []
    write_settings("TimeWarn=False\n")
    textfiles = os.path.join(folder, "textfile")
    os.makedirs(textfiles)
    path = os.path.join(textfiles, "velmkronvex-UDP%d.prom" % PORT)
    env = dict(os.environ, **rig.fake_clock(fake, VK_FAKE_MAXERROR_US="1200"))
    service = subprocess.Popen([program, "--service", "--metrics-file", path, "UDP%d" % PORT], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        first = wait_for_change(path, None, 10)
        if first is None:
            faults.append("no metrics file after 10 s")
            first = ""
        # The next write, 15 s after the first.
        second = wait_for_change(path, first, 20) or ""
    finally:
        service.send_signal(signal.SIGTERM)
        _, log = service.communicate(timeout=10)
        print(log)
    with open(path) as f:
        last = f.read()
    print(second)

    for name, text in (("first", first), ("second", second), ("last", last)):
        faults += ["%s write: %s" % (name, f) for f in format_faults(text)]
    if shutil.which("promtool"):
        for name, text in (("second", second), ("last", last)):
            check = subprocess.run(["promtool", "check", "metrics"], input=text, capture_output=True, text=True)
            if check.returncode != 0:
                faults.append("promtool on the %s write: %s%s" % (name, check.stdout, check.stderr))
    else:
        print("promtool not found (Debian package prometheus): the format was checked by this test alone")

    one, two, end = samples(first), samples(second), samples(last)
    link = 'link="UDP%d"' % PORT
    for clock in (1, 2, 5):
        key = 'velmkronvex_packets_sent_total{%s,clock="%d"}' % (link, clock)
        if not (key in one and two.get(key, 0) >= one[key] + 10 and end.get(key, 0) >= two[key]):
            faults.append("%s did not rise: %s, %s, %s" % (key, one.get(key), two.get(key), end.get(key)))
        failed = 'velmkronvex_packets_failed_total{%s,clock="%d"}' % (link, clock)
        if end.get(failed) != 0:
            faults.append("%s is %s" % (failed, end.get(failed)))
    expected = {"velmkronvex_link_up{%s}" % link: 1, "velmkronvex_round_clocks{%s}" % link: 3,
                "velmkronvex_round_seconds{%s}" % link: 0.999,
                "velmkronvex_system_clock_synchronised{%s}" % link: 1}
    for key, value in expected.items():
        if two.get(key) != value:
            faults.append("%s is %s, not %s" % (key, two.get(key), value))
    age = two.get("velmkronvex_last_success_age_seconds{%s}" % link, -1)
    if not 0 <= age < 1.5:
        faults.append("the last success is %s s old" % age)
    mode = stat.S_IMODE(os.stat(path).st_mode)
    if mode != 0o644:
        faults.append("the metrics file has mode %o" % mode)
    if sorted(os.listdir(textfiles)) != [os.path.basename(path)]:
        faults.append("the folder holds %s" % os.listdir(textfiles))
    if log.count("Metrics go to %s every 15 s" % path) != 1:
        faults.append("the service did not log the metrics file once")

    # A folder that is not there: logged once, and the service sends on.
    missing = os.path.join(folder, "no-such-folder", "m.prom")
    service = subprocess.Popen([program, "--service", "--metrics-file", missing, "UDP%d" % PORT],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(2)
    running = service.poll() is None
    service.send_signal(signal.SIGTERM)
    _, log = service.communicate(timeout=10)
    print(log)
    if not running or service.returncode != 0:
        faults.append("the service ended over its metrics file (%s)" % service.returncode)
    if log.count("The metrics cannot be written to %s :" % missing) != 1:
        faults.append("the unwritable metrics file was not logged once")
    if "Sending: Using UDP:%d" % PORT not in log:
        faults.append("the service did not send beside an unwritable metrics file")
    return report(faults)


if __name__ == "__main__":
    sys.exit(main())
