"""The programs of bench/ and bench/kinds/ on each engine, as multiples of the time of their Lua twins."""
import os
from statistics import geometric_mean, median

from harness import BENCH, CORE_TARGETS, RUN_CORE, RUN_HOST, run, run_text

TARGETS = [*CORE_TARGETS, "run_host"]

# Each engine: its name, its driver, and the goals for the geometric mean of a set and for its slowest program.
ENGINES = [
    ("core, text", [RUN_CORE, "--setup", "OPTION COMPILE OFF"], 2.5),
    ("core, OPTION COMPILE ON", [RUN_CORE, "--setup", "OPTION COMPILE ON"], 1.3),
    ("host interpreter", [RUN_HOST], 2),
]
SLOWEST_GOAL = 4
# A ratio of two short runs on a shared machine: more tries than the other figures take, for a steadier middle one.
REPEATS = 7

# The first set, and the second: other programs of the same kinds.
SETS = [("bench", BENCH), ("kinds", BENCH / "kinds")]


def result_in(output):
    return next((line.split() for line in output.splitlines() if line.startswith("result")), None)


def programs_of(folder):
    return sorted(path for path in folder.glob("*.bas") if path.with_suffix(".lua").exists())


def measure():
    # A processor of a shared machine can run at half the speed of its neighbour for seconds on end, so the fastest of
    # the runs of a program and the fastest of its Lua twin's may come from processors that differ. Each ratio is taken
    # instead from runs one after the other on one processor, the Lua twin's, the program's and the engine's empty
    # program's, each try on the next processor, and the figure is the middle of the tries.
    processors = sorted(os.sched_getaffinity(0))
    ratios = {(engine, set_name): {} for engine, _, _ in ENGINES for set_name, _ in SETS}
    tries = 0
    for set_name, folder in SETS:
        for program in programs_of(folder):
            of_program = {engine: [] for engine, _, _ in ENGINES}
            for _ in range(REPEATS):
                processor = processors[tries % len(processors)]
                tries += 1
                expected, lua_seconds = run(["lua5.4", program.with_suffix(".lua")], processor)
                for engine, driver, _ in ENGINES:
                    output, seconds = run([*driver, program], processor)
                    if result_in(output) != result_in(expected):
                        raise SystemExit(f"{set_name}/{program.name} on the {engine} printed:\n{output}")
                    start_up = run_text(driver, "END\n", 1, processor)[1]
                    of_program[engine].append((seconds - start_up) / lua_seconds)
            for engine, ratios_of_engine in of_program.items():
                ratios[engine, set_name][program.stem] = median(ratios_of_engine)

    for engine, _, goal in ENGINES:
        for set_name, _ in SETS:
            of_set = ratios[engine, set_name]
            for program, ratio in of_set.items():
                yield f"{engine}: {set_name}/{program}", f"{ratio:.1f} x", ""
            slowest = max(of_set, key=of_set.get)
            mean = geometric_mean(of_set.values())
            yield f"{engine}: {set_name}, geometric mean", f"{mean:.1f} x", f"at most {goal} x"
            yield f"{engine}: {set_name}, slowest", f"{slowest} {of_set[slowest]:.1f} x", f"at most {SLOWEST_GOAL} x"
