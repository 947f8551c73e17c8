"""32 moving sprites over a scrolling 320 x 240 tile map on the host interpreter."""
from harness import RUN_HOST, run_text

TARGETS = ["run_host"]
FRAMES = 1000

PROGRAM = f"""
MODE 2
MANDELBROT : SAVE IMAGE "sheet", 96, 96, 64, 16 : FLASH LOAD IMAGE 1, "sheet"
SPRITE READ 1, 100, 60, 16, 16 : SPRITE COPY 1, 2, 31
TILEMAP CREATE cells, 1, 1, 16, 16, 4, 40, 15
FRAMEBUFFER CREATE : FRAMEBUFFER WRITE F
FOR n = 1 TO {FRAMES}
  SPRITE HIDE ALL
  TILEMAP DRAW 1, F, n MOD 320, 0, 0, 0, 320, 240
  FOR s = 1 TO 32 : SPRITE SHOW s, (n + s * 37) MOD 304, (n + s * 53) MOD 224, 1 : NEXT
  FRAMEBUFFER COPY F, N
NEXT
cells:
""" + ("DATA " + ", ".join(["1, 2, 3, 4"] * 10) + "\n") * 15


def measure():
    seconds = run_text([RUN_HOST, "--board", "CorvalisRP2350VGA"], PROGRAM)[1]
    yield "frames a second", f"{FRAMES / seconds:.0f}", "at least 60"
