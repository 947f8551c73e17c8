"""A core's console on its pseudo-terminal, seen through a VT100 emulator, as a user at a terminal sees it.

Keys are sent one at a time and each waits for the screen to settle, since the editor and the file manager drop
the repeats of a key that pile up during a repaint. The screen has settled when run_core reports the board waiting
for a key with every byte relayed, or else when the console has been silent for a while.
"""
import os
import select
import sys
import subprocess
import tempfile
import time
import tty
import unittest

import pyte

KEYS = {
    "up": "\033[A", "down": "\033[B", "right": "\033[C", "left": "\033[D",
    "home": "\033[1~", "insert": "\033[2~", "delete": "\033[3~", "end": "\033[4~",
    "pgup": "\033[5~", "pgdn": "\033[6~",
    "f1": "\033OP", "f2": "\033OQ", "f3": "\033OR", "f4": "\033OS", "f5": "\033[15~",
    "f6": "\033[17~", "f7": "\033[18~", "f8": "\033[19~", "f9": "\033[20~", "f10": "\033[21~",
    "f12": "\033[24~", "shift-f3": "\033[25~",
    "esc": "\033", "enter": "\r", "tab": "\t", "backspace": "\b",
}


def ctrl(letter):
    return chr(ord(letter.upper()) & 0x1F)


class Board:
    def __init__(self, run_core, drive_a, drive_b=None, edition="rp2350", columns=80, rows=24, setup=()):
        command = [run_core, "--edition", edition, "--drive-a", drive_a]
        if drive_b:
            command += ["--drive-b", drive_b]
        for line in setup:
            command += ["--setup", line]
        self.process = subprocess.Popen(command + ["--pty"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        device = self.process.stdout.readline().strip()
        if not device:
            raise RuntimeError(f"{run_core} served no terminal (exit status {self.process.wait()})")
        self.fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.transcript = bytearray()

    def close(self):
        if self.process.poll() is not None:
            return
        os.close(self.fd)
        self.process.stdin.close()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()

    # --- Reading

    def pump(self, quiet=0.15, limit=10.0):
        """Feeds the emulator until the core has been silent for `quiet` seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return
            self.feed()

    def feed(self):
        data = os.read(self.fd, 65536)
        self.transcript += data
        self.stream.feed(data)

    def settle(self, quiet=0.15):
        """Feeds the emulator until the board waits for a key with its screen drawn, or has been silent for `quiet`
        seconds."""
        self.process.stdin.write(f"settle {quiet}\n")
        self.process.stdin.flush()
        while True:
            ready, _, _ = select.select([self.fd, self.process.stdout], [], [], 10.0)
            if self.fd in ready:
                self.feed()
            elif ready:
                break
            else:
                raise AssertionError(f"run_core never answered; the screen shows:\n{self.text()}")
        if self.process.stdout.readline().strip() != "settled":
            raise AssertionError(f"run_core ended (exit status {self.process.poll()})")
        self.pump(quiet=0)  # whatever run_core relayed before it answered

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, n):
        return self.screen.display[n]

    def wait_for(self, wanted, limit=15.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.pump(quiet=0.05, limit=0.5)
            if wanted in self.text():
                return
        raise AssertionError(f"never saw {wanted!r} on the screen:\n{self.text()}")

    def colour_at(self, row, column):
        return self.screen.buffer[row][column].fg

    def cursor(self):
        return self.screen.cursor.y, self.screen.cursor.x

    # --- Typing

    def key(self, name, quiet=0.15):
        self.send(KEYS.get(name, name), quiet)

    def send(self, data, quiet=0.15):
        os.write(self.fd, data.encode("latin-1"))
        # A lone ESC is told from the start of a sequence only when no byte follows in time, which looks the same
        # as waiting for a key: that wait is given the full silence.
        if data == KEYS["esc"]:
            self.pump(quiet)
        else:
            self.settle(quiet)

    def type(self, text, quiet=0.1):
        for c in text:
            self.send(c, quiet)

    def line(self, text):
        """Types a line at the prompt and waits for the next prompt."""
        self.send(text + "\r", 0.3)


class BoardTest(unittest.TestCase):
    """A fresh board for each test, with drive A: and a card in B: on folders of their own."""

    run_core = None
    card = "OPTION SDCARD GP13, GP10, GP11, GP12"

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.a = os.path.join(self.folder.name, "a")
        self.b = os.path.join(self.folder.name, "b")
        os.makedirs(self.a)
        os.makedirs(self.b)
        self.board = None

    def tearDown(self):
        if self.board:
            self.board.close()
        self.folder.cleanup()

    def put(self, name, data="", drive="a"):
        path = os.path.join(self.a if drive == "a" else self.b, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data.encode("latin-1") if isinstance(data, str) else data)

    def get(self, name, drive="a"):
        with open(os.path.join(self.a if drive == "a" else self.b, name), "rb") as file:
            return file.read()

    def start(self, setup=(), card=True):
        if self.board:
            self.board.close()
        self.board = Board(self.run_core, self.a, self.b, setup=[self.card, *setup] if card else list(setup))
        self.board.settle(0.5)
        return self.board


def main():
    """Runs the tests of the calling script: its first argument is run_core, and any further ones name the tests to
    run, with or without their class."""
    BoardTest.run_core = sys.argv.pop(1)
    script = sys.modules["__main__"]
    classes = [value for value in vars(script).values()
               if isinstance(value, type) and issubclass(value, unittest.TestCase)]
    names = [next((f"{case.__name__}.{name}" for case in classes if hasattr(case, name)), name) if "." not in name
             else name for name in sys.argv[1:]]
    unittest.main(module="__main__", argv=[sys.argv[0], *names])
