#!/usr/bin/python3
"""Runs an example on the host interpreter and on a core, there as it stands and compiled (OPTION COMPILE OFF, ON and
SHADOW), and checks that every run ends without an error and that all print the same, as a user sees it on the
console: a core's bytes (as run_core gives them, without escape sequences) are shown as a terminal of 80 columns shows
them, in code page 437, with tab stops every 8 columns.

An example says in its first comment lines where it may differ, each with its reason:

    ' Engines: core -- the host interpreter has no ...      runs on one engine only (both when there is no such line)
    ' Set-up: OPTION LCDPANEL VIRTUAL_C                     the board's set-up, typed at the core's prompt and run on
                                                            the host before the program, as choosing it there does
    ' Differs: Took <*> ms -- each engine keeps its own time   a line that may read differently on each run, as long
                                                            as every run prints a line there that matches; <*> matches
                                                            any text
    ' Board: NetwrenRP2350 -- only the network boards ...   the board to run on, instead of a CorvalisRP2350; a
                                                            network board's core joins the network that run_core offers

A declaration without a reason, or one that matches no line that any run printed, fails the example.

usage: same_on_every_engine.py [--host RUN_HOST] [--core RUN_CORE] [--editions "EDITION..."] EXAMPLE.bas
"""
import argparse
import concurrent.futures
import re
import subprocess
import sys

PATIENCE = 240  # seconds for one run, on a busy machine
COLUMNS = 80
TAB = 8
COMPILE_MODES = ("OFF", "ON", "SHADOW")
HEADER = re.compile(r"^' (Engines|Set-up|Differs|Board): (.*)$")
# The core of each board that an example may name, and whether it has a radio.
BOARD_EDITIONS = {"CorvalisRP2350": ("rp2350", False), "NetwrenRP2350": ("webrp2350", True)}


class Declarations:
    def __init__(self, path):
        self.engines = {"core", "host"}
        self.setup = []
        self.board = None
        self.differs = []  # (pattern text, compiled pattern)
        problems = []
        with open(path, encoding="utf-8") as source:
            for line in source:
                line = line.rstrip("\r\n")
                if not line.startswith("'"):
                    break
                match = HEADER.match(line)
                if not match:
                    continue
                key, value = match.groups()
                if key == "Set-up":
                    self.setup.append(value.strip())
                    continue
                what, _, reason = value.partition(" -- ")
                if key == "Board":
                    self.board = what.strip()
                    if self.board not in BOARD_EDITIONS:
                        problems.append(f"no core is known for the board {self.board}")
                    elif not reason.strip():
                        problems.append(f"no reason given after \" -- \" in: {line}")
                    continue
                if key == "Engines":
                    self.engines = set(what.split())
                    if not self.engines or not self.engines <= {"core", "host"}:
                        problems.append(f"the engines are core and host, not: {what}")
                    elif self.engines != {"core", "host"} and not reason.strip():
                        problems.append(f"no reason given after \" -- \" in: {line}")
                else:
                    if not reason.strip():
                        problems.append(f"no reason given after \" -- \" in: {line}")
                    pattern = what.strip()
                    parts = (re.escape(part) for part in pattern.split("<*>"))
                    self.differs.append((pattern, re.compile(".*".join(parts) + r"\Z")))
        if problems:
            raise SystemExit("\n".join(problems))

    def excuse(self, one, other):
        """The declared pattern that both lines match, if there is one."""
        for pattern, compiled in self.differs:
            if compiled.match(one) and compiled.match(other):
                return pattern
        return None


def significant(lines):
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def as_terminal_shows(data):
    """The rows that a terminal of COLUMNS columns shows for a core's output, scrolled back to its first line."""
    rows = [[]]
    column = 0
    for char in data.decode("cp437"):
        if char == "\n":
            rows.append([])
            column = 0
        elif char == "\r":
            column = 0
        elif char == "\b":
            column = max(column - 1, 0)
        elif char == "\t":
            column = min((column // TAB + 1) * TAB, COLUMNS - 1)
        elif ord(char) >= 32 or char in "\x7f":
            if column == COLUMNS:  # the terminal wraps before it prints the next character
                rows.append([])
                column = 0
            row = rows[-1]
            row.extend(" " * (column + 1 - len(row)))
            row[column] = char
            column += 1
    return significant("".join(row) for row in rows)


def run(command):
    try:
        done = subprocess.run(command, capture_output=True, timeout=PATIENCE, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, f"did not end within {PATIENCE} s"
    return done, None


def run_on_host(run_host, example, setup, board):
    command = [run_host] + (["--board", board] if board else []) + [word for line in setup for word in ("--setup", line)]
    command.append(example)
    done, failure = run(command)
    if failure:
        return None, failure
    lines = done.stdout.decode("utf-8", "replace").splitlines()
    if done.returncode != 0 or not lines:
        return None, f"ended with {done.returncode}:\n" + done.stdout.decode(errors="replace") + done.stderr.decode(
            errors="replace")
    lines = [line for line in lines[:-1] if not line.startswith("[Quillon] Engine: ")]
    return significant(lines), None


def run_on_core(run_core, example, setup, mode, board):
    lines = setup + [f"OPTION COMPILE {mode}"]
    edition, has_radio = BOARD_EDITIONS[board or "CorvalisRP2350"]
    command = [run_core, "--edition", edition] + (["--network"] if has_radio else [])
    command += [word for line in lines for word in ("--setup", line)] + [example]
    done, failure = run(command)
    if failure:
        return None, failure
    if done.returncode != 0:
        return None, f"ended with {done.returncode}:\n" + done.stdout.decode("cp437") + done.stderr.decode(
            errors="replace")
    return as_terminal_shows(done.stdout), None


def compare(declarations, reference_name, reference, name, lines):
    problems = []
    for number in range(max(len(reference), len(lines))):
        one = reference[number] if number < len(reference) else None
        other = lines[number] if number < len(lines) else None
        if one == other or (one is not None and other is not None and declarations.excuse(one, other)):
            continue
        problems.append(f"line {number + 1} differs\n  {reference_name}: {one!r}\n  {name}: {other!r}")
        break
    if problems:
        problems.append(f"the whole output of {name}:\n" + "\n".join(lines))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host")
    parser.add_argument("--core")
    parser.add_argument("--editions", default="rp2350", help="the cores that are built, separated by blanks")
    parser.add_argument("example")
    arguments = parser.parse_args()
    declarations = Declarations(arguments.example)

    runs = {}
    with concurrent.futures.ThreadPoolExecutor() as pool:
        if arguments.host and "host" in declarations.engines:
            runs["host"] = pool.submit(run_on_host, arguments.host, arguments.example, declarations.setup,
                                       declarations.board)
        edition = BOARD_EDITIONS[declarations.board or "CorvalisRP2350"][0]
        if arguments.core and "core" in declarations.engines and edition in arguments.editions.split():
            for mode in COMPILE_MODES:
                runs[f"core, OPTION COMPILE {mode}"] = pool.submit(run_on_core, arguments.core, arguments.example,
                                                                  declarations.setup, mode, declarations.board)
    if not runs:
        print("none of the engines that the example names is built")
        return 77

    problems = []
    outputs = {}
    for name, future in runs.items():
        lines, failure = future.result()
        if failure:
            problems.append(f"{name}: {failure}")
        else:
            outputs[name] = lines
    if outputs:
        reference_name, reference = next(iter(outputs.items()))
        for name, lines in list(outputs.items())[1:]:
            problems += compare(declarations, reference_name, reference, name, lines)
        printed = [line for lines in outputs.values() for line in lines]
        for pattern, compiled in declarations.differs:
            if not any(compiled.match(line) for line in printed):
                problems.append(f"no run printed a line that the declared difference \"{pattern}\" matches")
    if problems:
        print("\n\n".join(problems))
        return 1
    print(f"the same on {', '.join(outputs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
