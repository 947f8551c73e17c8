"""What the debugger costs a run when no breakpoint or watch is set, on each engine.

Both are shares of one run, which a busy machine does not skew as it does two timed runs. On the core all that the
debugger does on the firmware's thread goes through its statement hook, which runs only once the host has spoken to
the debugger (run_core --debugger does what the desktop program does at the start of a run): perf samples the run,
and the hook's samples, its callees' included, are set against the rest of the firmware's. The host interpreter's
checks and records are inlined in its run loop, so there callgrind counts the instructions of those lines and of the
debugger's functions against all of the run's; that needs a build with line tables, such as the dev build.
"""
import re
import subprocess
import tempfile
from pathlib import Path

from harness import BENCH, CORE_TARGETS, RUN_CORE, RUN_HOST

TARGETS = [*CORE_TARGETS, "run_host"]
GOAL = "under 10 %"
HOST_PROGRAMS = ["calls", "strings"]  # short enough for callgrind
FIRMWARE_ENTRY = "fw::boot_loop"  # everything that the firmware's thread does
CORE_HOOK = "fw::qln_line_hook"

SOURCE = BENCH.parent / "host/interpreter/core/run"
# The debugger's own lines in the interpreter's run loop: what each statement pays while nothing is set.
HOST_DEBUGGER_LINES = {
    "execution.cpp": r"g_RunHistory\.Record|line\.starts_line && !g_AtCommandPrompt",
    "slice.cpp": r"debugging|RebuildRoutineBreakpointMap",
    "calls.cpp": r"IsDebuggerActive|PauseInsideFunctionIfDue",
    "debugging.h": r"void Record\(int line\)",
    "breakpoints.h": r"return g_AnyBreakpoint \|\|",
}
HOST_DEBUGGER_CALLS = re.compile(
    r"PausesBeforeStatement|PausesAfterStatement|PauseInsideFunctionIfDue|RebuildRoutineBreakpointMap")


def debugger_lines():
    lines = set()
    for name, pattern in HOST_DEBUGGER_LINES.items():
        for number, text in enumerate((SOURCE / name).read_text().splitlines(), 1):
            if re.search(pattern, text):
                lines.add((name, number))
    return lines


class Profile:
    """The self cost of each source line, and the inclusive cost of each call, from a callgrind output file."""

    # Compressed names are numbered apart for files, functions and objects.
    KINDS = {"fl": "file", "fi": "file", "fe": "file", "cfi": "file", "cfl": "file", "fn": "function",
             "cfn": "function", "ob": "object", "cob": "object"}

    def __init__(self, path):
        self.names = {"file": {}, "function": {}, "object": {}}
        self.total = 0
        self.line_costs = []  # (file, function, line, cost)
        self.call_costs = []  # (caller, callee, cost)
        file = function = callee = top_file = None
        position = 0
        call_follows = False
        for text in Path(path).read_text().splitlines():
            key, _, value = text.partition("=")
            if key in self.KINDS:
                name = self.name(self.names[self.KINDS[key]], value)
                if key == "fl":
                    file = top_file = name
                elif key in ("fi", "fe"):
                    file = name
                elif key == "fn":
                    function, file = name, top_file
                elif key == "cfn":
                    callee = name
            elif key == "calls":
                call_follows = True
            elif text.startswith(("summary:", "totals:")):
                self.total = int(text.split()[1])
            elif text and (text[0].isdigit() or text[0] in "+-*"):
                words = text.split()
                position = self.position(words[0], position)
                cost = int(words[1]) if len(words) > 1 else 0
                if call_follows:
                    self.call_costs.append((function, callee, cost))
                    call_follows = False
                else:
                    self.line_costs.append((file, function, position, cost))

    @staticmethod
    def name(names, value):
        match = re.match(r"\((\d+)\)\s*(.*)", value.strip())
        if not match:
            return value.strip()
        if match.group(2):
            names[match.group(1)] = match.group(2)
        return names.get(match.group(1), "")

    @staticmethod
    def position(word, last):
        if word == "*":
            return last
        if word[0] in "+-":
            return last + int(word)
        return int(word)


def is_debugger(function):
    return bool(function and HOST_DEBUGGER_CALLS.search(function))


def host_share(program):
    """The debugger's instructions, and the others, in a run of the program on the host interpreter; None when the
    build has no line tables to tell them apart."""
    lines = debugger_lines()
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", "--compress-strings=yes", f"--callgrind-out-file={out}",
                        RUN_HOST, program], check=True, capture_output=True)
        profile = Profile(out)
    own = sum(cost for file, function, line, cost in profile.line_costs
              if not is_debugger(function) and file and (Path(file).name, line) in lines)
    called = sum(cost for caller, callee, cost in profile.call_costs
                 if is_debugger(callee) and not is_debugger(caller))
    if not any(file and Path(file).name == "execution.cpp" for file, _, _, _ in profile.line_costs):
        return None
    debugger = own + called
    return debugger, profile.total - debugger


def core_share(program):
    """The percentages of a run's samples in the debugger's hook, callees included, and in the firmware's thread.

    The thread's share is its own count of samples: its entry's share, callees included, would leave out every sample
    whose stack is deeper than perf copies, which a recursion's is."""
    with tempfile.TemporaryDirectory() as folder:
        data = Path(folder) / "perf.data"
        subprocess.run(["perf", "record", "-F", "4000", "--call-graph", "dwarf,16384", "-o", data,
                        RUN_CORE, "--debugger", program], check=True, capture_output=True)

        def report(*how):
            return subprocess.run(["perf", "report", "-i", data, *how, "-g", "none", "--stdio"], check=True,
                                  capture_output=True, text=True).stdout.splitlines()

        by_symbol = {}  # (thread, symbol) -> share, callees included
        for line in report("--children", "--sort", "pid,symbol"):
            words = line.split()
            if len(words) >= 5 and words[0].endswith("%") and words[3] == "[.]":
                by_symbol.setdefault((words[2], words[4]), float(words[0][:-1]))
        threads = {}  # thread -> its share of all samples
        for line in report("--no-children", "--sort", "pid"):
            words = line.split()
            if len(words) == 2 and words[0].endswith("%"):
                threads[words[1]] = float(words[0][:-1])
    firmware = next(thread for thread, symbol in by_symbol if symbol == FIRMWARE_ENTRY)
    return by_symbol.get((firmware, CORE_HOOK), 0.0), threads[firmware]


def measure():
    for program in sorted(BENCH.glob("*.bas")):
        hook, firmware = core_share(program)
        yield f"core: {program.stem}", f"{hook / (firmware - hook) * 100:+.1f} %", GOAL

    for name in HOST_PROGRAMS:
        share = host_share(BENCH / f"{name}.bas")
        yield f"host interpreter: {name}", f"{share[0] / share[1] * 100:+.1f} %" if share else "no line tables", GOAL
