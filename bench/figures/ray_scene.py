"""A 320 x 240 RAY scene with textured walls, a half-open door and a sprite, rendered on both engines."""
from harness import CORE_TARGETS, RUN_CORE, RUN_HOST, run_text

TARGETS = [*CORE_TARGETS, "run_host"]
FRAMES = 600

MAZE = ["1111111111111111", "1000000000000001", "1022220003333301", "1020000000000301",
        "1020444G44440301", "1000400000040001", "1000400550040001", "1000400000040001",
        "1000444444440001", "1000000000000001", "1066660007777001", "1000000000000001",
        "1000000000000001", "1088888889999901", "1000000000000001", "1111111111111111"]

PROGRAM = f"""
CLS : BOX 0, 0, 16, 16, 1, RGB(MAGENTA), RGB(MAGENTA) : SPRITE READ 1, 0, 0, 16, 16
ON ERROR SKIP : MODE 2
ON ERROR SKIP : FRAMEBUFFER CREATE
ON ERROR SKIP : FRAMEBUFFER WRITE F
DIM m$(15)
FOR r = 0 TO 15 : READ m$(r) : NEXT
RAY MAP 16, 16, m$()
RAY COLOUR 2, 7, 0, 3, 4, 13
RAY DOOR 7, 4, 0.5
RAY SPRITE 0, 1, 7.5, 6.5
RAY CAMERA 7.5, 2.5, 90, 66
t = TIMER
FOR frame = 1 TO {FRAMES}
  RAY TURN 0.6
  RAY RENDER
  ON ERROR SKIP : FRAMEBUFFER COPY F, N
NEXT
PRINT "result"; {FRAMES} * 1000 / (TIMER - t)
""" + "".join(f'DATA "{row}"\n' for row in MAZE)


def rate(output):
    return float(next(line.split()[1] for line in output.splitlines() if line.startswith("result")))


def measure():
    core = run_text([RUN_CORE, "--setup", "OPTION LCDPANEL VIRTUAL_C"], PROGRAM)[0]
    yield "core, frames a second", f"{rate(core):.0f}", "at least 60"
    host = run_text([RUN_HOST, "--board", "CorvalisRP2350VGA"], PROGRAM)[0]
    yield "host interpreter, frames a second", f"{rate(host):.0f}", "at least 60"
