#!/usr/bin/python3
"""Runs every program of the speed figures' sets that has a Lua twin on each engine (the host interpreter, a core as
text and compiled) and checks that each ends without an error and prints the twin's `result` line: a program that one
engine refuses, as a recursion deeper than a board allows, would otherwise be found only by a run of the figures.

usage: results_as_lua.py [--host RUN_HOST] [--core RUN_CORE] FOLDER...
"""
import argparse
import concurrent.futures
import subprocess
import sys
from pathlib import Path

PATIENCE = 300  # seconds for one run, on a busy machine


def result_of(command):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        return None, f"did not end in {PATIENCE} s"
    lines = [line.split() for line in done.stdout.splitlines() if line.startswith("result")]
    if done.returncode != 0 or len(lines) != 1:
        return None, f"ended with {done.returncode}:\n{done.stdout[-600:]}{done.stderr[-600:]}"
    return lines[0], None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host")
    parser.add_argument("--core")
    parser.add_argument("folders", nargs="+", type=Path)
    arguments = parser.parse_args()
    engines = []
    if arguments.host:
        engines.append(("host interpreter", [arguments.host]))
    if arguments.core:
        engines += [(f"core, OPTION COMPILE {mode}", [arguments.core, "--setup", f"OPTION COMPILE {mode}"])
                    for mode in ("OFF", "ON")]
    programs = sorted(path for folder in arguments.folders for path in folder.glob("*.bas")
                      if path.with_suffix(".lua").exists())
    if not engines or not programs:
        sys.exit("nothing to run")

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {(program, "Lua"): pool.submit(result_of, ["lua5.4", str(program.with_suffix(".lua"))])
                for program in programs}
        runs.update({(program, name): pool.submit(result_of, [*driver, str(program)])
                     for program in programs for name, driver in engines})
        for program in programs:
            expected, problem = runs[program, "Lua"].result()
            if problem:
                failures.append(f"{program.name}'s Lua twin {problem}")
                continue
            for name, _ in engines:
                result, problem = runs[program, name].result()
                if problem:
                    failures.append(f"{program.name} on the {name} {problem}")
                elif result != expected:
                    failures.append(f"{program.name} on the {name} printed {' '.join(result)}, "
                                    f"its Lua twin {' '.join(expected)}")
    for failure in failures:
        print(failure)
    print(f"{len(programs)} programs on {len(engines)} engines: {len(failures)} failed")
    sys.exit(1 if failures else 0)


main()
