"""What the figures share: starting the drivers, and timing them."""
import os
import resource
import subprocess
import tempfile
from pathlib import Path

BENCH = Path(__file__).resolve().parent
BUILD = Path(os.environ.get("QUILLON_BUILD", BENCH.parent / "build"))
RUN_CORE = BUILD / "tests/run_core"
RUN_HOST = BUILD / "tests/run_host"
CORE_TARGETS = ["run_core", "corvalis_rp2350_x64"]
REPEATS = 3


def run(command, processor=None):
    """The command's output and the processor time that it used, in seconds; with `processor`, on that one alone."""
    def children_time():
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        return usage.ru_utime + usage.ru_stime

    def pin():
        os.sched_setaffinity(0, {processor})

    before = children_time()
    output = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True,
                            preexec_fn=pin if processor is not None else None).stdout
    return output, children_time() - before


def best_of(command, repeats=REPEATS, processor=None):
    """The fastest of a few runs: a busy machine only ever adds time."""
    return min((run(command, processor) for _ in range(repeats)), key=lambda result: result[1])


def run_text(driver, program, repeats=REPEATS, processor=None):
    """best_of for BASIC text. `driver` is the command without the file."""
    with tempfile.NamedTemporaryFile("w", suffix=".bas") as file:
        file.write(program)
        file.flush()
        return best_of([*driver, file.name], repeats, processor)
