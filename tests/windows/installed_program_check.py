#!/usr/bin/env python3
"""The Windows installer and the installed programs, under Wine: the silent
install and what it leaves (files, Start-menu entry, the entry among the
installed programs), --version, the window program sending over UDP with two
groups from the registry (checked by the installed line monitor), its main
window's size and picture, an Apply that lands in the registry and is read
back after a restart, the settings saved when the session ends, the console
tools (a hidden password typed as UTF-16, Ctrl-C ending the monitor with its
summary), COM5 on a pseudo-terminal at 9600 8N1, and the silent uninstall,
which leaves the user's settings and presets.

Runs inside one Wine session (WINEPREFIX, DISPLAY on Xvfb, a private network
namespace and no serial port in reach: scripts/check-windows-build.sh).
    usage: installed_program_check.py INSTALLER PROBE_COMMAND ARTIFACTS_DIR NATIVE_MONITOR
NATIVE_MONITOR is this machine's own build of the line monitor: under Wine a
Windows program reads nothing from a COM port on a pseudo-terminal, so the
serial line is read from its Linux end."""
import base64
import hashlib
import json
import os
import pty
import re
import select
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig import CYCLE, EXPECTED, SETTINGS_GROUPS, Checks  # noqa: E402

INSTALLER, PROBE, ARTIFACTS, NATIVE_MONITOR = sys.argv[1:5]
PREFIX = os.environ["WINEPREFIX"]
PRODUCT = "VelmKronvex-M"
VERSION = re.search(r"-(\d+\.\d+)-win64\.exe$", INSTALLER).group(1)
PUBLISHER = "Velmora Time Systems Ltd."
INSTALL_DIR = os.path.join(PREFIX, "drive_c", "Program Files", PRODUCT)
WINDOWS_DIR = "C:\\Program Files\\" + PRODUCT
PROGRAM = WINDOWS_DIR + "\\velmkronvex.exe"
MONITOR = WINDOWS_DIR + "\\velmkronvex-monitor.exe"
PASSWORD_TOOL = WINDOWS_DIR + "\\velmkronvex-mfg-password.exe"
START_MENU_ENTRY = os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                PRODUCT + ".lnk")
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
SETTINGS_KEY = "HKCU\\Software\\" + PRODUCT + "\\Settings"
PRESETS = os.path.join(PREFIX, "drive_c", "users", os.environ.get("USER", "root"), "AppData", "Roaming", PRODUCT,
                       "VelmKronvex-Presets.txt")
TITLE = " VelmKronvex-M from Velmora"
# Part of the window's design: 7815 x 3240 twips at 15 twips a pixel.
CLIENT_SIZE = "521x216"
PORT = 47990

# Each check is told as it is made: a Wine session is long.
check = Checks(echo=True)


def wine(*args, timeout=120, **kwargs):
    return subprocess.run(["wine", *args], capture_output=True, text=True, timeout=timeout, **kwargs)


def reg_values(key):
    """The values of a registry key as `wine reg query` lists them: name -> (type, data)."""
    result = wine("reg", "query", key)
    values = {}
    for line in result.stdout.splitlines():
        if not line.startswith("    "):
            continue
        parts = line[4:].split("    ", 2)
        if len(parts) == 3:
            values[parts[0]] = (parts[1], parts[2])
        elif len(parts) == 2:
            values[parts[0]] = (parts[1], "")
    return values


def reg_set(name, data):
    result = wine("reg", "add", SETTINGS_KEY, "/v", name, "/t", "REG_SZ", "/d", data, "/f")
    if result.returncode != 0:
        raise SystemExit("cannot write %s: %s" % (name, result.stderr))


def probe(*args, timeout=60):
    return subprocess.run([*PROBE.split(), *args], capture_output=True, text=True, timeout=timeout)


def start_program(*words):
    return subprocess.Popen(["wine", PROGRAM, *words], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_gone(process, seconds):
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait(timeout=30)


def receive(count, seconds=40):
    """What the installed line monitor reports of the next `count` broadcasts on PORT."""
    result = subprocess.run(["wine", MONITOR, "--json", "--count", str(count), "--seconds", str(seconds),
                             "UDP%d" % PORT], capture_output=True, text=True, timeout=seconds + 60)
    objects = []
    for line in result.stdout.splitlines():
        try:
            objects.append(json.loads(line))
        except ValueError:
            pass
    return result, objects


def packet_faults(packets, expected, cycle):
    faults = []
    for p in packets:
        if p["size"] != 50 or not p["valid"] or p["faults"]:
            faults.append("not a right packet: %r" % p)
            continue
        zone, daylight, text, duration = expected.get(p["clock"], (None, None, b"", b"\0\0\0"))
        want = (zone, daylight, text.decode("latin-1"), int.from_bytes(duration, "little"), 0)
        got = (p["zone_code"], p["daylight_code"], p["text"], p["duration"], p["command"])
        if got != want:
            faults.append("clock %d carries %r, expected %r" % (p["clock"], got, want))
        # The UTC second the packet was built in, against the receiving clock.
        if abs(p.get("offset_s", 99)) > 1:
            faults.append("clock %d: time off by %s s" % (p["clock"], p.get("offset_s")))
    clocks = [p["clock"] for p in packets]
    if clocks and cycle:
        start = cycle.index(clocks[0]) if clocks[0] in cycle else 0
        if clocks != [cycle[(start + i) % len(cycle)] for i in range(len(clocks))]:
            faults.append("clock order %r, cycle %r" % (clocks, cycle))
    return faults


def rate(packets):
    """Packets a second between the first and the last arrival."""
    times = [time.mktime(time.strptime(p["received"][:19], "%Y-%m-%dT%H:%M:%S")) + float(p["received"][19:23])
             for p in packets]
    return (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 and times[-1] > times[0] else 0.0


def console_session(words, inputs, then=None, wait=30):
    """Runs a console program at a pseudo-terminal (Wine gives it a console on
    it); types each text once its prompt has appeared. Returns (exit code,
    what the terminal showed, escapes removed)."""
    master, slave = pty.openpty()
    process = subprocess.Popen(["wine", *words], stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    os.close(slave)
    shown = b""

    def pump(seconds):
        nonlocal shown
        deadline = time.time() + seconds
        while time.time() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    shown += os.read(master, 4096)
                except OSError:
                    return

    def plain():
        # Wine's console moves the cursor over blanks rather than writing them.
        text = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or 1), shown)
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text).decode("utf-8", "replace")

    for prompt, text in inputs:
        deadline = time.time() + wait
        while prompt not in plain() and time.time() < deadline:
            pump(0.2)
        pump(0.3)
        os.write(master, text.encode("utf-8"))
    if then:
        pump(then[0])
        then[1](process)
    try:
        process.wait(timeout=wait)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    pump(0.5)
    os.close(master)
    return process.returncode, plain()


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)

    # The silent install, per machine.
    result = wine(INSTALLER, "/S", timeout=300)
    check("the installer runs silently", result.returncode == 0, result.stderr[-500:])
    for name in ["velmkronvex.exe", "velmkronvex-monitor.exe", "velmkronvex-mfg-password.exe", "velmkronvex.html",
                 "Qt6Core.dll", "Qt6Widgets.dll", "Qt6SerialPort.dll", "libstdc++-6.dll", "libwinpthread-1.dll",
                 "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "imageformats/qjpeg.dll",
                 "Uninstall.exe"]:
        check("installed: " + name, os.path.isfile(os.path.join(INSTALL_DIR, name)))
    check("a Start-menu entry for every user", os.path.isfile(START_MENU_ENTRY))
    entry = reg_values(UNINSTALL_KEY)
    for name, data in [("DisplayName", PRODUCT), ("DisplayVersion", VERSION), ("Publisher", PUBLISHER),
                       ("DisplayIcon", PROGRAM + ",0"), ("UninstallString", '"%s\\Uninstall.exe"' % WINDOWS_DIR),
                       ("QuietUninstallString", '"%s\\Uninstall.exe" /S' % WINDOWS_DIR)]:
        check("listed among the installed programs: " + name, entry.get(name, (None, None))[1] == data,
              entry.get(name))

    # A window program with its icon and version; two console programs.
    for name, subsystem in [("velmkronvex.exe", "(Windows GUI)"), ("velmkronvex-monitor.exe", "(Windows CUI)"),
                            ("velmkronvex-mfg-password.exe", "(Windows CUI)")]:
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.path.join(INSTALL_DIR, name)],
                                 capture_output=True, text=True).stdout
        check("%s is a %s program" % (name, subsystem), re.search(r"Subsystem\s+\S+\s+" + re.escape(subsystem),
                                                             headers) is not None)
    resources = subprocess.run(["x86_64-w64-mingw32-windres", "-J", "coff", "-O", "rc", "-i",
                                os.path.join(INSTALL_DIR, "velmkronvex.exe")], capture_output=True, text=True).stdout
    check("velmkronvex.exe has its icon", "RT_GROUP_ICON" in resources)
    check("velmkronvex.exe has its version", 'VALUE "ProductVersion", "%s"' % VERSION in resources and
          'VALUE "ProductName", "%s"' % PRODUCT in resources)

    result = wine(PROGRAM, "--version")
    check("velmkronvex.exe --version", result.returncode == 0 and result.stdout == "%s %s\n" % (PRODUCT, VERSION),
          (result.returncode, result.stdout, result.stderr[-300:]))

    # Two groups in the registry, as the file of the native tests holds them.
    reg_set("TimeWarn", "False")
    for line in SETTINGS_GROUPS.splitlines():
        name, value = line.split("=", 1)
        reg_set(name, value.replace("\\t", "\t"))

    program = start_program("UDP%d" % PORT)
    try:
        result, objects = receive(15)
        packets = [o for o in objects if o.get("kind") == "packet"]
        check("the installed program broadcasts packets the monitor decodes", len(packets) == 15,
              "%d packets; monitor: %s" % (len(packets), result.stderr[-300:]))
        faults = packet_faults(packets, EXPECTED, CYCLE)
        check("each packet: 50 bytes, checksum, UTC second, codes, text, duration", not faults, faults[:5])
        per_second = rate(packets)
        check("about three packets a second", 2.5 <= per_second <= 3.5, "%.2f a second" % per_second)

        shot = os.path.join(ARTIFACTS, "main-window.png")
        result = probe("--png", "Z:" + os.path.abspath(shot), TITLE)
        check("the main window is shown", result.returncode == 0, result.stderr)
        check("its client area is %s pixels" % CLIENT_SIZE, "client %s\n" % CLIENT_SIZE in result.stdout,
              result.stdout)
        check("its picture is kept", os.path.getsize(shot) > 1000 if os.path.exists(shot) else False, shot)

        # An Apply from the keyboard: group A gets clock 7 too.
        xdotool_keys(["Tab", "ctrl+a"], "1-3,7", ["alt+a"])
        deadline = time.time() + 20
        while time.time() < deadline and not reg_values(SETTINGS_KEY).get("Group-A", ("", ""))[1].startswith("1-3,7"):
            time.sleep(0.5)
        stored = reg_values(SETTINGS_KEY)
        check("the Apply is in the registry (wine reg query)",
              stored.get("Group-A") == ("REG_SZ", "1-3,7\t8\t30\tLOBBY\t01:30:00"), stored.get("Group-A"))
        placed = stored.get("MainLeft", ("", ""))[1], stored.get("MainTop", ("", ""))[1]
        check("with the window's place", all(re.fullmatch(r"-?\d+", edge) for edge in placed), placed)

        # The session ends: the window saves as Exit does, where it was moved to.
        result = probe("--move", "200,150", "--end-session", TITLE)
        check("the window answers the end of the session", "query end session: yes" in result.stdout,
              result.stdout + result.stderr)
        check("and the program ends", wait_gone(program, 30))
        stored = reg_values(SETTINGS_KEY)
        moved = re.search(r"moved to (-?\d+),(-?\d+)", result.stdout)
        saved = stored.get("MainLeft", ("", ""))[1], stored.get("MainTop", ("", ""))[1]
        # In twips, 15 a pixel; Qt and Wine may count the frame's edge a few pixels apart.
        check("the window's new place is saved at the end of the session",
              moved is not None and saved != placed and all(re.fullmatch(r"-?\d+", edge) for edge in saved) and
              abs(int(saved[0]) / 15 - int(moved.group(1))) <= 8 and abs(int(saved[1]) / 15 - int(moved.group(2))) <= 8,
              (result.stdout, placed, saved))
    finally:
        stop(program)

    # A restart reads the applied group back: clock 7 joins the cycle.
    program = start_program("UDP%d" % PORT)
    try:
        result, objects = receive(15)
        packets = [o for o in objects if o.get("kind") == "packet"]
        expected = dict(EXPECTED)
        expected[3] = expected[7] = EXPECTED[1]
        faults = packet_faults(packets, expected, [1, 2, 3, 7, 5])
        check("after a restart the applied group is read back and sent", len(packets) == 15 and not faults,
              faults[:5] or "%d packets" % len(packets))
        result = probe(TITLE)
        check("the window comes back where it was", "at 200,150\n" in result.stdout, result.stdout)
        probe("--end-session", TITLE)
        wait_gone(program, 30)
    finally:
        stop(program)

    serial_line_check()

    # The password, typed at a console: hidden, and hashed from its UTF-8 text.
    password = "s\u00e9cret-7"
    code, shown = console_session([PASSWORD_TOOL], [("password: ", password + "\r"), ("Repeat it: ", password + "\r")])
    check("the password tool at a console", code == 0 and "password was changed" in shown, (code, shown[-300:]))
    check("the typed password is not shown", password not in shown and "cret-7" not in shown, shown[-300:])
    stored = reg_values(SETTINGS_KEY).get("MfgPasswordHash", ("", ""))[1]
    try:
        scheme, iterations, salt, key = stored.split("$")
        derived = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), base64.b64decode(salt), int(iterations),
                                      len(base64.b64decode(key)))
        right = scheme == "pbkdf2-sha256" and derived == base64.b64decode(key)
    except ValueError:
        right = False
    check("the stored hash is of the password as typed", right, stored)

    # Ctrl-C at the monitor's console: it ends with its summary.
    code, shown = console_session([MONITOR, "--summary", "UDP%d" % (PORT + 1)], [],
                                  then=(6, lambda p: p.send_signal(signal.SIGINT)))
    check("Ctrl-C ends the monitor with its summary", code == 0 and "No clock was addressed" in shown,
          (code, shown[-300:]))

    # The operator's presets, where the program keeps them on Windows.
    os.makedirs(os.path.dirname(PRESETS), exist_ok=True)
    with open(PRESETS, "w", encoding="latin-1", newline="") as f:
        f.write('"Lobby",8,30,"WELCOME"\r\n')

    # The silent uninstall removes the program and leaves the user's settings and presets.
    wine(os.path.join(WINDOWS_DIR, "Uninstall.exe"), "/S", timeout=120)
    deadline = time.time() + 60
    while time.time() < deadline and os.path.exists(INSTALL_DIR):
        time.sleep(0.5)
    check("the uninstaller removes the program's files", not os.path.exists(INSTALL_DIR),
          os.listdir(INSTALL_DIR) if os.path.exists(INSTALL_DIR) else "")
    check("and its Start-menu entry", not os.path.exists(START_MENU_ENTRY))
    check("and its entry among the installed programs", not reg_values(UNINSTALL_KEY))
    check("the user's settings stay", reg_values(SETTINGS_KEY).get("Group-A", ("", ""))[1].startswith("1-3,7"))
    check("the user's presets stay", os.path.isfile(PRESETS))

    return check.summary("the installed program")


def serial_line_check():
    """COM5 is one end of a pseudo-terminal pair (Wine opens a COM port
    through its link in the prefix's dosdevices): the installed program writes
    to it, the line monitor reads the other end."""
    links = os.path.join(PREFIX, "dosdevices")
    pair = subprocess.Popen(["socat", "pty,raw,echo=0,link=%s/vk-a" % links, "pty,raw,echo=0,link=%s/vk-b" % links],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    try:
        deadline = time.time() + 10
        while time.time() < deadline and not (os.path.exists(links + "/vk-a") and os.path.exists(links + "/vk-b")):
            time.sleep(0.1)
        ends = [os.path.realpath(links + "/vk-a"), os.path.realpath(links + "/vk-b")]
        os.symlink(ends[0], os.path.join(links, "com5"))
        program = start_program("COM5")
        result = subprocess.run([NATIVE_MONITOR, "--json", "--count", "12", "--seconds", "40", ends[1]],
                                capture_output=True, text=True, timeout=100)
        packets = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
        packets = [p for p in packets if p.get("kind") == "packet"]
        expected = dict(EXPECTED)
        expected[3] = expected[7] = EXPECTED[1]
        faults = packet_faults(packets, expected, [1, 2, 3, 7, 5])
        check("COM5 over a pseudo-terminal: the same packets arrive", len(packets) == 12 and not faults,
              faults[:5] or "%d packets; monitor: %s %s" % (len(packets), result.stdout[-300:], result.stderr[-300:]))
        per_second = rate(packets)
        check("on the serial line about three packets a second", 2.5 <= per_second <= 3.5, "%.2f" % per_second)
        fd = os.open(ends[0], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            _, _, cflag, _, ispeed, ospeed, _ = termios.tcgetattr(fd)
        finally:
            os.close(fd)
        line = (ospeed == termios.B9600, cflag & termios.CSIZE == termios.CS8, not cflag & termios.PARENB,
                not cflag & termios.CSTOPB)
        check("the line is set to 9600 baud, 8 data bits, no parity, 1 stop bit", all(line), line)
        probe("--end-session", TITLE)
        wait_gone(program, 30)
    finally:
        if program:
            stop(program)
        pair.kill()
        pair.wait()
        if os.path.lexists(os.path.join(links, "com5")):
            os.remove(os.path.join(links, "com5"))


def xdotool_keys(before, text, after):
    """Keys to the main window, through the X server Wine draws on."""
    windows = subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE], capture_output=True, text=True)
    ids = windows.stdout.split()
    if not ids:
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], timeout=10)
    time.sleep(0.5)
    for key in before:
        subprocess.run(["xdotool", "key", "--delay", "100", key], timeout=10)
        time.sleep(0.2)
    subprocess.run(["xdotool", "type", "--delay", "100", text], timeout=30)
    time.sleep(0.2)
    for key in after:
        subprocess.run(["xdotool", "key", "--delay", "100", key], timeout=10)
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
