"""A core idle at its prompt, as a share of one processor."""
import os
import subprocess
import time

from harness import CORE_TARGETS, RUN_CORE

TARGETS = CORE_TARGETS
SETTLE_SECONDS = 2
MEASURE_SECONDS = 10
FIRMWARE_THREAD = "quillon-core"  # the firmware thread's name, which the tick's work shares


def thread_seconds(pid):
    """Processor seconds of the firmware thread and of the whole process."""
    ticks = os.sysconf("SC_CLK_TCK")
    core = total = 0.0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as stat:
                text = stat.read()
        except FileNotFoundError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        seconds = (int(fields[11]) + int(fields[12])) / ticks  # utime and stime
        total += seconds
        if name == FIRMWARE_THREAD:
            core += seconds
    return core, total


def measure():
    # Serving a pseudo-terminal keeps the core at its prompt with nothing typed.
    server = subprocess.Popen([RUN_CORE, "--pty"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    try:
        server.stdout.readline()
        time.sleep(SETTLE_SECONDS)
        core_before, total_before = thread_seconds(server.pid)
        time.sleep(MEASURE_SECONDS)
        core_after, total_after = thread_seconds(server.pid)
    finally:
        server.terminate()
        server.wait()
    yield "firmware thread", f"{100 * (core_after - core_before) / MEASURE_SECONDS:.1f} %", "under 5 %"
    yield "whole driver, with its terminal pump", f"{100 * (total_after - total_before) / MEASURE_SECONDS:.1f} %", ""
