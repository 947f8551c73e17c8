#!/usr/bin/python3
"""Programs that stop on an error with routines still running, on the host interpreter: the host ends as the error
says, with what was left running put away as it exits. A program that leaves a lent array with a routine's
parameter once gave its loan back to a store that the exit had already destroyed."""
import subprocess
import sys
import tempfile
from pathlib import Path

RUN_HOST = sys.argv[1]
PROGRAMS = {
    # The first call lends a string array to a float array's parameter, whose use stops the program in the SUB.
    "a string array lent to a float array's parameter, at the end of a recursion": (
        "DIM ai%(9), af!(9), sa$(3)\nDO\nsb0 sa$()\nLOOP UNTIL g0% MOD 4 = 3\nSUB sb0(p0!())\n"
        "INC dp% : IF dp% < 4 THEN sb0 af!()\np0!(1) = p0!(1) * 1 + 1\nEND SUB\n",
        "Error in line 7: Expected a number"),
}

failures = 0
with tempfile.TemporaryDirectory() as folder:
    for what, (program, error) in PROGRAMS.items():
        path = Path(folder) / "program.bas"
        path.write_text(program)
        done = subprocess.run([RUN_HOST, "--patience", "4", path], capture_output=True, text=True, timeout=60)
        if done.returncode != 1 or error not in done.stdout:
            failures += 1
            print(f"FAILED: {what}: exit {done.returncode}\n{done.stdout[-500:]}{done.stderr[-500:]}")
sys.exit(1 if failures else 0)
