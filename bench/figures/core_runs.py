"""Runs on the firmware core from the desktop program, offscreen: F5 again on an unchanged program, and a flood of output."""
from harness import BUILD, CORE_TARGETS, run

TARGETS = ["time_app", *CORE_TARGETS]
TIME_APP = BUILD / "tests/time_app"


def figures(name):
    output = run([TIME_APP, name])[0]
    return dict(line.split() for line in output.splitlines())


def measure():
    rerun = min(float(figures("rerun")["rerun_ms"]) for _ in range(3))
    yield "F5 on an unchanged program to its output", f"{rerun:.0f} ms", "under 500 ms"
    flood = figures("flood")
    yield "100,000 printed lines: the last rows all there", "yes" if flood["flood_complete"] == "1" else "NO", "yes"
    yield "100,000 printed lines: time", f"{float(flood['flood_seconds']):.1f} s", ""
    yield "100,000 printed lines: longest main-loop turn", f"{float(flood['longest_turn_ms']):.0f} ms", "under 100 ms"
