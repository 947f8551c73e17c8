"""Editing one firmware file, then building and testing one edition again."""
import subprocess
import time

from harness import BENCH, BUILD

ROOT = BENCH.parent
EDITION = "rp2350"
TARGETS = [f"corvalis_{EDITION}_x64", "probe_core", "run_cases", "core_tests"]
EDITED = ROOT / "firmware/system/memory/peek.cpp"  # a statement file, as a developer would change one
# Every test that runs on a core; those of the host alone, and the fuzzer's pass over everything, are left out.
HOST_ONLY = r"^(unit|interpreter|app)\.|host_|layers|^fuzz$"


def timed(command, check=True):
    start = time.monotonic()
    subprocess.run(command, check=check, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def measure():
    build = ["cmake", "--build", BUILD, "--target", *TARGETS]
    timed(build)
    original = EDITED.read_bytes()
    try:
        # A change that reaches the compiler, so that ccache cannot answer for it.
        edit = f"\nnamespace {{ [[maybe_unused]] constexpr long kEdited = {time.time_ns()}; }}\n"
        EDITED.write_bytes(original + edit.encode())
        building = timed(build)
        testing = timed(["ctest", "--test-dir", BUILD, "-E", HOST_ONLY, "--parallel", "8"], check=False)
    finally:
        EDITED.write_bytes(original)
        timed(build)
    yield "building the edition again", f"{building:.1f} s", ""
    yield "running the tests of the cores", f"{testing:.1f} s", ""
    yield "together", f"{building + testing:.1f} s", "within 30 s"
