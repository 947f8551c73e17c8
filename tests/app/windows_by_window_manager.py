#!/usr/bin/python3
"""The desktop program's windows as a window manager sees them, on a virtual X server with openbox at two screen
sizes: the first layout leaves every window in full view, a tool window is a window of its own that goes behind the
main window when that is clicked and minimises alone, and Always On Top keeps the Console above the main window."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

QUILLON = os.path.abspath(sys.argv[1])
TOOLS = ["Xvfb", "openbox", "xdotool", "xprop", "xwininfo"]
if any(not shutil.which(tool) for tool in TOOLS):
    print("needs " + ", ".join(TOOLS))
    sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)
    return condition


def wait_for(condition, seconds=20):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    return condition()


class Desktop:
    """A virtual screen with openbox on it."""

    def __init__(self, width, height):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                        "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.environment = dict(os.environ, DISPLAY=self.display)
        self.manager = subprocess.Popen(["openbox"], env=self.environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        self.size = (width, height)

    def run(self, *command):
        return subprocess.run(command, env=self.environment, capture_output=True, text=True).stdout

    def close(self):
        for process in (self.manager, self.server):
            process.terminate()
            process.wait()

    def find(self, title):
        found = self.run("xdotool", "search", "--onlyvisible", "--name", re.escape(title)).split()
        return int(found[0]) if found else None

    def property(self, window, name):
        return self.run("xprop", "-id", str(window), name)

    def frame(self, window):
        """The window's rectangle with the window manager's frame round it: left, top, right, bottom."""
        info = self.run("xwininfo", "-id", str(window))
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        left, right, top, bottom = map(int, re.findall(r"\d+", self.property(window, "_NET_FRAME_EXTENTS"))[-4:])
        x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
        return (x - left, y - top, x + value("Width") + right, y + value("Height") + bottom)

    def stacking(self):
        """The windows from the bottom up."""
        return [int(word, 16) for word in re.findall(r"0x[0-9a-f]+", self.run("xprop", "-root",
                                                                              "_NET_CLIENT_LIST_STACKING"))]

    def is_above(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def click(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")


SERVO_PROGRAM = 'SETPIN GP4, PWM\nDO\n  SERVO 2, 50\n  PAUSE 100\nLOOP\n'


class Quillon:
    def __init__(self, desktop, home, settings="", program_text='PRINT "hello"\n', name="hello.bas"):
        self.desktop = desktop
        program = home / name
        program.write_text(program_text)
        if settings:
            (home / ".config/Quillon").mkdir(parents=True, exist_ok=True)
            (home / ".config/Quillon/Quillon.ini").write_text(settings)
        environment = dict(desktop.environment, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                           XDG_DATA_HOME=str(home / ".local/share"), QT_QPA_PLATFORM="xcb",
                           QLN_SOUND_OUTPUT="none")
        self.process = subprocess.Popen([QUILLON, str(program)], env=environment, cwd=home,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.main = wait_for(lambda: desktop.find(name))
        self.command = wait_for(lambda: desktop.find("Quillon - Command and Breakpoints"))

    def run_program(self):
        """F5, as a user presses it in the main window; the Console opens with what the program printed."""
        self.desktop.run("xdotool", "windowactivate", "--sync", str(self.main))
        self.desktop.run("xdotool", "key", "--window", str(self.main), "F5")
        self.console = wait_for(lambda: self.desktop.find("Quillon - Console"))
        return self.console

    def close(self):
        self.process.kill()
        self.process.wait()


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def try_first_layout(desktop, quillon):
    label = "%dx%d" % desktop.size
    if not check(quillon.main and quillon.command, label + ": the main and Command windows open"):
        return
    if not check(quillon.run_program(), label + ": F5 opens the Console"):
        return
    time.sleep(1)  # the window manager places what was mapped last
    windows = {"main": quillon.main, "Command and Breakpoints": quillon.command, "Console": quillon.console}
    frames = {name: desktop.frame(window) for name, window in windows.items()}
    width, height = desktop.size
    for name, frame in frames.items():
        check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= width and frame[3] <= height,
              f"{label}: the {name} window {frame} lies on the screen")
    names = list(frames)
    for first in range(len(names)):
        for second in range(first + 1, len(names)):
            a, b = names[first], names[second]
            check(not overlap(frames[a], frames[b]),
                  f"{label}: the {a} window {frames[a]} and the {b} window {frames[b]} do not overlap")


def try_stacking(desktop, quillon):
    main, command, console = quillon.main, quillon.command, quillon.console
    for name, window in (("Command and Breakpoints", command), ("Console", console)):
        check("not found" in desktop.property(window, "WM_TRANSIENT_FOR"),
              f"the {name} window belongs to no other window")
        check("_NET_WM_WINDOW_TYPE_NORMAL" in desktop.property(window, "_NET_WM_WINDOW_TYPE") and
              "DIALOG" not in desktop.property(window, "_NET_WM_WINDOW_TYPE"), f"the {name} window is a normal one")

    # Moved up over the foot of the main window, then a click on the main window's code above it; then a click on
    # what still shows of the Command and Breakpoints window below the main window.
    left, top, right, bottom = desktop.frame(main)
    desktop.run("xdotool", "windowmove", str(command), str(left + 100), str(bottom - 80))
    desktop.click(left + 300, top + 200)
    check(wait_for(lambda: desktop.is_above(main, command), 5),
          "a click on the main window brings it in front of the Command and Breakpoints window")
    frame = desktop.frame(command)
    desktop.click(frame[0] + 300, frame[3] - 10)
    check(wait_for(lambda: desktop.is_above(command, main), 5),
          "a click on the Command and Breakpoints window brings it in front again")

    desktop.run("xdotool", "windowminimize", str(command))
    check(wait_for(lambda: "_NET_WM_STATE_HIDDEN" in desktop.property(command, "_NET_WM_STATE"), 5),
          "the Command and Breakpoints window minimises")
    time.sleep(0.5)
    for name, window in (("main", main), ("Console", console)):
        check("_NET_WM_STATE_HIDDEN" not in desktop.property(window, "_NET_WM_STATE") and
              "Normal" in desktop.property(window, "WM_STATE"), f"the {name} window stays when another minimises")


def try_device_windows(desktop, home):
    """A device window that a program opens comes up in front of the main window, which a click brings back."""
    label = "%dx%d" % desktop.size
    quillon = Quillon(desktop, home, program_text=SERVO_PROGRAM, name="servo.bas")
    try:
        quillon.desktop.run("xdotool", "windowactivate", "--sync", str(quillon.main))
        quillon.desktop.run("xdotool", "key", "--window", str(quillon.main), "F5")
        servos = wait_for(lambda: desktop.find("Quillon - Servos"))
        if not check(servos, label + ": the program opens the Servos window"):
            return
        check(wait_for(lambda: desktop.is_above(servos, quillon.main), 5),
              label + ": the Servos window comes up in front of the main window")
        check("not found" in desktop.property(servos, "WM_TRANSIENT_FOR"),
              label + ": the Servos window belongs to no other window")
    finally:
        quillon.close()


def try_always_on_top(desktop, quillon):
    main, console = quillon.main, quillon.console
    check("_NET_WM_STATE_ABOVE" in desktop.property(console, "_NET_WM_STATE"),
          "the Console's Always On Top asks the window manager to keep it above")
    check("_NET_WM_STATE_ABOVE" not in desktop.property(main, "_NET_WM_STATE"), "the main window is not on top")
    left, top, right, bottom = desktop.frame(main)
    desktop.run("xdotool", "windowmove", str(console), str((left + right) // 2), str(top + 100))
    desktop.click(left + 60, (top + bottom) // 2)
    time.sleep(0.5)
    check(desktop.is_above(console, main), "the Console with Always On Top stays in front of a clicked main window")


with tempfile.TemporaryDirectory() as folder:
    for width, height in ((1920, 1080), (1280, 800)):
        desktop = Desktop(width, height)
        try:
            home = Path(folder) / f"{width}x{height}"
            home.mkdir()
            quillon = Quillon(desktop, home)
            try:
                try_first_layout(desktop, quillon)
                if width == 1280 and quillon.console:
                    try_stacking(desktop, quillon)
            finally:
                quillon.close()
            try_device_windows(desktop, Path(folder) / f"{width}x{height}")
            if width == 1920:
                home = Path(folder) / "on_top"
                home.mkdir()
                quillon = Quillon(desktop, home, "[Console]\nAlwaysOnTop=1\n")
                try:
                    if check(quillon.main and quillon.run_program(), "the Console opens with Always On Top"):
                        try_always_on_top(desktop, quillon)
                finally:
                    quillon.close()
        finally:
            desktop.close()

print("%d failure(s)" % len(failures) if failures else "all held")
sys.exit(1 if failures else 0)
