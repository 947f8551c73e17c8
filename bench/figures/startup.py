"""The desktop program under a virtual X server: time to a usable window, memory and processor use when idle."""
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from harness import BUILD, REPEATS

TARGETS = ["quillon"]
QUILLON = BUILD / "bin/quillon"
DISPLAY = ":97"
IDLE_SECONDS = 10


def processor_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def start_quillon(environment):
    """The process and the seconds until its main window was mapped."""
    began = time.monotonic()
    process = subprocess.Popen([QUILLON], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillon \\("], env=environment,
                   stdout=subprocess.DEVNULL, check=True, timeout=30)
    return process, time.monotonic() - began


def measure():
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        yield "time to a usable window", "needs Xvfb and xdotool", ""
        return
    server = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        with tempfile.TemporaryDirectory() as settings:
            environment = dict(os.environ, DISPLAY=DISPLAY, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=settings)
            environment.pop("WAYLAND_DISPLAY", None)
            starts = []
            for attempt in range(REPEATS + 1):
                process, seconds = start_quillon(environment)
                if attempt:  # the first start fills the disk cache and writes the settings file
                    starts.append(seconds)
                if attempt < REPEATS:
                    process.kill()
                    process.wait()
            try:
                time.sleep(2)
                before = processor_seconds(process.pid)
                time.sleep(IDLE_SECONDS)
                idle = (processor_seconds(process.pid) - before) / IDLE_SECONDS * 100
                memory = resident_mib(process.pid)
            finally:
                process.kill()
                process.wait()
        yield "time to a usable window", f"{min(starts) * 1000:.0f} ms", "under 1000 ms"
        yield "memory when idle", f"{memory:.0f} MiB", "under 120 MiB"
        yield "processor when idle", f"{idle:.2f} %", "under 1 %"
    finally:
        server.kill()
        server.wait()
