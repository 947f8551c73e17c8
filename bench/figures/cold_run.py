"""scripts/run's build on a fresh copy of the sources, on eight processors, with nothing built and no compiler cache."""
import os
import resource
import subprocess
import tempfile
import time

from harness import BENCH

ROOT = BENCH.parent
TARGETS = []
ON_REQUEST = True  # it takes minutes and eight processors, so only when named
PROCESSORS = 8


def measure():
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "quillon")
        subprocess.run(["git", "clone", "--quiet", "--local", ROOT, copy], check=True)
        environment = {**os.environ, "CCACHE_DISABLE": "1", "QUILLON_JOBS": str(PROCESSORS)}
        pinned = ["taskset", "--cpu-list", f"0-{PROCESSORS - 1}"]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        # What scripts/run does before it starts the program.
        built = subprocess.run([*pinned, os.path.join(copy, "scripts/build"), "program"], env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["cmake", "--install", os.path.join(copy, "build"), "--prefix", os.path.join(folder, "installed")],
                       check=built.returncode == 0, stdout=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    processor = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    outcome = "" if built.returncode == 0 else " (the build failed)"
    yield f"a cold scripts/run on {PROCESSORS} processors", f"{seconds / 60:.1f} min{outcome}", "within 6 min"
    yield "  its processor time", f"{processor / 60:.0f} min", ""
