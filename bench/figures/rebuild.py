"""Editing one firmware file, then building and testing one edition again, on eight processors.

The tree is the `edition` preset's: one edition of the core, optimised, with its tests and without the host. Its
test preset leaves out the tests labelled `long`, which wait out a protocol's own time-outs and run with every
other test in scripts/test.
"""
import os
import subprocess
import time

from harness import BENCH

ROOT = BENCH.parent
TREE = ROOT / "build/edition"
TARGETS = []  # this figure builds its own tree
EDITED = ROOT / "firmware/system/memory/peek.cpp"  # a statement file, as a developer would change one
PROCESSORS = 8
# The tests wait for the core more than they compute, so twice as many run as there are processors.
JOBS = 2 * PROCESSORS


def timed(command, check=True):
    """The seconds that the command took, and whether it succeeded."""
    start = time.monotonic()
    result = subprocess.run(command, cwd=ROOT, check=check, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start, result.returncode == 0


def eight_processors():
    available = sorted(os.sched_getaffinity(0))
    return ",".join(str(cpu) for cpu in available[:PROCESSORS])


def measure():
    if not (TREE / "build.ninja").exists():
        timed(["cmake", "--preset", "edition"])
    build = ["cmake", "--build", "--preset", "edition"]
    timed(build)
    original = EDITED.read_bytes()
    try:
        # A change that reaches the compiler, so that ccache cannot answer for it.
        edit = f"\nnamespace {{ [[maybe_unused]] constexpr long kEdited = {time.time_ns()}; }}\n"
        EDITED.write_bytes(original + edit.encode())
        building, _ = timed(build)
        testing, passed = timed(
            ["taskset", "-c", eight_processors(), "ctest", "--preset", "edition", "--parallel", str(JOBS)], check=False)
    finally:
        EDITED.write_bytes(original)
        timed(build)
    outcome = "" if passed else " (some tests failed)"
    yield "building the edition again", f"{building:.1f} s", ""
    yield f"running its tests on {PROCESSORS} processors", f"{testing:.1f} s{outcome}", ""
    yield "together", f"{building + testing:.1f} s", "within 30 s"
