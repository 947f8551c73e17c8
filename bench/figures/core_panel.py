"""Clearing and redrawing a 320 x 240 SPI panel on the core, frames a second."""
from harness import CORE_TARGETS, RUN_CORE, run_text

TARGETS = CORE_TARGETS
FRAMES = 300
SETUP = ["OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13"]

# A frame of a simple game screen: the background, a few shapes and a line of text.
PROGRAM = f"""
t = TIMER
FOR frame = 1 TO {FRAMES}
  CLS RGB(BLUE)
  BOX frame MOD 280, 20, 40, 30, 2, RGB(WHITE), RGB(RED)
  CIRCLE 160, 120, 40, 1, 1, RGB(YELLOW), RGB(GREEN)
  LINE 0, 239, 319, frame MOD 240, 1, RGB(WHITE)
  TEXT 0, 0, "Frame " + STR$(frame), , 1, 1, RGB(WHITE), RGB(BLUE)
NEXT
PRINT "result"; {FRAMES} * 1000 / (TIMER - t)
"""


def measure():
    setup = [word for line in SETUP for word in ("--setup", line)]
    output = run_text([RUN_CORE, *setup], PROGRAM)[0]
    rate = next(line.split()[1] for line in output.splitlines() if line.startswith("result"))
    yield "frames a second", f"{float(rate):.0f}", "at least 60"
