"""scripts/test on a fresh copy of the sources, with nothing built and no compiler cache."""
import os
import subprocess
import tempfile
import time

from harness import BENCH

ROOT = BENCH.parent
TARGETS = []
ON_REQUEST = True  # it takes many minutes and all the processors, so only when named


def measure():
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "quillon")
        subprocess.run(["git", "clone", "--quiet", "--local", ROOT, copy], check=True)
        start = time.monotonic()
        result = subprocess.run([os.path.join(copy, "scripts/test")], env={**os.environ, "CCACHE_DISABLE": "1"},
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    outcome = "" if result.returncode == 0 else " (some tests failed)"
    yield "building everything and running every test", f"{seconds / 60:.1f} min{outcome}", "within 20 min"
