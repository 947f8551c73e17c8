"""The code editor with a 10,000-line program: time to open it, and processor time for each key typed into it."""
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from harness import BUILD, REPEATS

TARGETS = ["quillon"]
QUILLON = BUILD / "bin/quillon"
DISPLAY = ":96"
LINES = 10_000
TYPED = "  total = total + MID$(name$, i, 1) ' more\n" * 8
KEY_GAP_MS = 20


def program_text():
    blocks = []
    for n in range(LINES // 10):
        blocks.append(f"SUB Part{n} a, b$\n  LOCAL i, total\n  FOR i = 1 TO a\n    IF i MOD 3 = 0 THEN\n"
                      f"      PRINT \"part {n}\"; i, b$ ' a comment\n    ELSE\n      total = total + i * &H1F\n"
                      f"    ENDIF\n  NEXT i\nEND SUB\n")
    return "".join(blocks)


def processor_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def open_program(environment, path):
    """The process and the seconds until its window showed the program's name."""
    began = time.monotonic()
    process = subprocess.Popen([QUILLON, path], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "big.bas"], env=environment,
                   stdout=subprocess.DEVNULL, check=True, timeout=60)
    return process, time.monotonic() - began


def key_cost(environment, process):
    """Processor milliseconds for each key typed in the middle of the program, its restyling included."""
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "big.bas"], env=environment,
                            capture_output=True, text=True, check=True).stdout.split()[0]
    # A click into the code puts the caret there and gives the editor the keys; there is no window manager.
    subprocess.run(["xdotool", "mousemove", "--window", window, "300", "400", "click", "1"], env=environment,
                   check=True)
    time.sleep(2)
    before = processor_seconds(process.pid)
    subprocess.run(["xdotool", "type", "--delay", str(KEY_GAP_MS), TYPED], env=environment, check=True)
    time.sleep(1)
    return (processor_seconds(process.pid) - before) * 1000 / len(TYPED)


def measure():
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        yield "time to open the program", "needs Xvfb and xdotool", ""
        return
    server = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        with tempfile.TemporaryDirectory() as folder:
            path = str(Path(folder) / "big.bas")
            Path(path).write_text(program_text())
            environment = dict(os.environ, DISPLAY=DISPLAY, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=folder)
            environment.pop("WAYLAND_DISPLAY", None)
            opens = []
            for attempt in range(REPEATS + 1):
                process, seconds = open_program(environment, path)
                if attempt:
                    opens.append(seconds)
                if attempt < REPEATS:
                    process.kill()
                    process.wait()
            try:
                per_key = key_cost(environment, process)
            finally:
                process.kill()
                process.wait()
        yield f"time to open a {LINES:,}-line program", f"{min(opens) * 1000:.0f} ms", "under 1000 ms"
        yield "processor time for each key typed", f"{per_key:.1f} ms", "under 16 ms"
    finally:
        server.kill()
        server.wait()
