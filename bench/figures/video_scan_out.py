"""What the scan-out of an HDMI board costs a running program while the Display window is open, in per cent."""
from harness import RUN_CORE, run_text

TARGETS = ["run_core", "corvalis_hdmi_x64"]

# Arithmetic and drawing in MODE 2, as a game's main loop does.
PROGRAM = """
MODE 2
t = TIMER
DO
  n = n + 1
  x = (x * 7 + n) MOD 320
  PIXEL x, n MOD 240, MAP(n MOD 16)
LOOP UNTIL TIMER - t > 3000
PRINT "result"; n * 1000 / (TIMER - t)
"""


def rate(*options):
    output = run_text([RUN_CORE, "--edition", "hdmi", *options], PROGRAM)[0]
    return float(next(line.split()[1] for line in output.splitlines() if line.startswith("result")))


def measure():
    plain, watched = rate(), rate("--watch-display")
    yield "loops a second, nobody looking", f"{plain:.0f}", ""
    yield "loops a second, Display window open", f"{watched:.0f}", ""
    yield "speed taken by the scan-out", f"{100 * (1 - watched / plain):.1f} %", "under 20 %"
