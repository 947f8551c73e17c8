#!/usr/bin/python3
"""Runs a FRAME program on a core whose console is a pseudo-terminal, as a board's is on a serial line, and lets a
terminal emulator (pyte) show what it sends, decoded as code page 437. The screen must show the box with its joined
lines and titles, the wrapped text, the overlay shown last on top of the other, and the typed answer of FRAME INPUT;
a WRITE after one changed cell must send that one character and nothing else that prints.

usage: frames_by_terminal.py RUN_CORE
"""
import os
import re
import select
import subprocess
import sys
import tempfile
import time
import tty

import pyte

PATIENCE = 30  # seconds for each step, on a busy machine

PROGRAM = r'''FRAME CREATE
FRAME BOX 0, 0, 30, 8, 2, 2, , DOUBLE
FRAME TITLE 1, "Notes"
FRAME TITLE 2, "Log"
FRAME PRINT 1, "The quick brown fox jumps", , WRAP
FRAME OVERLAY 20, 12, 4
FRAME PRINT 20, "Under"
FRAME SHOW 20, 10, 2
FRAME OVERLAY 21, 12, 4, , DOUBLE
FRAME PRINT 21, "On top"
FRAME SHOW 21, 14, 3
FRAME INPUT 3, n$, "Name? "
DO : LOOP UNTIL FRAME(INKEY) <> ""
FRAME 20, 7, "!"
FRAME WRITE
DO : LOOP UNTIL FRAME(INKEY) <> ""
FRAME CLOSE
PRINT "done "; n$
'''

SCREEN = [
    "╔═══╡Notes╞════╦════┤Log├═════╗",
    "║The quick brow║              ║",
    "║n fox jum┌──────────┐        ║",
    "║         │Und╔══════════╗    ║",
    "╠═════════│   ║On top    ║════╣",
    "║Name? Ada└───║          ║    ║",
    "║             ╚══════════╝    ║",
    "║              ║              ║",
    "╚══════════════╩══════════════╝",
]

ESCAPE = re.compile(rb"\x1b(\[[0-9;?]*[A-Za-z]|.)")


class Terminal:
    def __init__(self, device):
        self.fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        self.received = b""
        self.screen = pyte.Screen(81, 24)
        self.stream = pyte.Stream(self.screen)

    def send(self, text):
        os.write(self.fd, text.encode("ascii"))

    def wait_for(self, condition, what):
        deadline = time.monotonic() + PATIENCE
        while not condition():
            if time.monotonic() > deadline:
                sys.exit("no " + what + " on the screen:\n" + "\n".join(self.screen.display))
            if select.select([self.fd], [], [], 0.1)[0]:
                data = os.read(self.fd, 4096)
                self.received += data
                self.stream.feed(data.decode("cp437"))

    def row(self, number):
        return self.screen.display[number].rstrip()


def main():
    run_core = sys.argv[1]
    with tempfile.TemporaryDirectory() as drive:
        with open(os.path.join(drive, "frames.bas"), "w", newline="\r\n") as program:
            program.write(PROGRAM)
        core = subprocess.Popen([run_core, "--drive-a", drive, "--pty"], stdout=subprocess.PIPE, text=True)
        try:
            terminal = Terminal(core.stdout.readline().strip())
            terminal.send("\r")
            terminal.wait_for(lambda: b"> " in terminal.received, "prompt")
            terminal.send('RUN "frames"\r')
            terminal.wait_for(lambda: terminal.row(5).startswith("║Name? "), "FRAME INPUT prompt")
            terminal.send("Ada\r")
            terminal.wait_for(lambda: terminal.row(5) == SCREEN[5], "typed answer")
            shown = [terminal.row(number) for number in range(len(SCREEN))]
            if shown != SCREEN:
                sys.exit("the screen shows:\n" + "\n".join(shown) + "\ninstead of:\n" + "\n".join(SCREEN))

            before = len(terminal.received)
            terminal.send("k")
            terminal.wait_for(lambda: terminal.screen.display[7][20] == "!", "changed cell")
            terminal.send("k")
            terminal.wait_for(lambda: b"done Ada" in terminal.received, "end of the program")
            # The answer's echo may still have been arriving when the key went: a sequence cut there belongs to it.
            cut = terminal.received.rfind(b"\x1b", 0, before)
            if cut >= 0 and (sequence := ESCAPE.match(terminal.received, cut)) and sequence.end() > before:
                before = sequence.end()
            write = terminal.received[before:terminal.received.index(b"done Ada")]
            printed = ESCAPE.sub(b"", write)
            if printed != b"!":
                sys.exit("the second WRITE sent " + repr(write) + ", which prints " + repr(printed))
        finally:
            core.terminate()
            core.wait()


main()
