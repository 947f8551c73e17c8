"""The programs of bench/ and bench/kinds/ on each engine, as multiples of the time of their Lua twins."""
from statistics import geometric_mean

from harness import BENCH, CORE_TARGETS, RUN_CORE, RUN_HOST, best_of, run_text

TARGETS = [*CORE_TARGETS, "run_host"]

# Each engine: its name, its driver, and the goals for the geometric mean of a set and for its slowest program.
ENGINES = [
    ("core, text", [RUN_CORE, "--setup", "OPTION COMPILE OFF"], 5),
    ("core, OPTION COMPILE ON", [RUN_CORE, "--setup", "OPTION COMPILE ON"], 2),
    ("host interpreter", [RUN_HOST], 3),
]
SLOWEST_GOAL = 8
# A ratio of two short runs on a shared machine: more tries than the other figures take, for a steadier fastest one.
REPEATS = 7

# The first set, and the second: other programs of the same kinds.
SETS = [("bench", BENCH), ("kinds", BENCH / "kinds")]


def result_in(output):
    return next((line.split() for line in output.splitlines() if line.startswith("result")), None)


def programs_of(folder):
    return sorted(path for path in folder.glob("*.bas") if path.with_suffix(".lua").exists())


def measure():
    # Each program is timed on every engine right after its Lua twin, so that a machine that grows busier in between
    # changes the ratios of one program, not of an engine.
    start_up = {engine: run_text(driver, "END\n", REPEATS)[1] for engine, driver, _ in ENGINES}
    ratios = {(engine, set_name): {} for engine, _, _ in ENGINES for set_name, _ in SETS}
    for set_name, folder in SETS:
        for program in programs_of(folder):
            expected, lua_seconds = best_of(["lua5.4", program.with_suffix(".lua")], REPEATS)
            for engine, driver, _ in ENGINES:
                output, seconds = best_of([*driver, program], REPEATS)
                if result_in(output) != result_in(expected):
                    raise SystemExit(f"{set_name}/{program.name} on the {engine} printed:\n{output}")
                ratios[engine, set_name][program.stem] = (seconds - start_up[engine]) / lua_seconds

    for engine, _, goal in ENGINES:
        for set_name, _ in SETS:
            of_set = ratios[engine, set_name]
            for program, ratio in of_set.items():
                yield f"{engine}: {set_name}/{program}", f"{ratio:.1f} x", ""
            slowest = max(of_set, key=of_set.get)
            mean = geometric_mean(of_set.values())
            yield f"{engine}: {set_name}, geometric mean", f"{mean:.1f} x", f"at most {goal} x"
            yield f"{engine}: {set_name}, slowest", f"{slowest} {of_set[slowest]:.1f} x", f"at most {SLOWEST_GOAL} x"
