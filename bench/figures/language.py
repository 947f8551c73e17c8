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

# The first set, and the second: other programs of the same kinds.
SETS = [("bench", BENCH), ("kinds", BENCH / "kinds")]


def result_in(output):
    return next((line.split() for line in output.splitlines() if line.startswith("result")), None)


def programs_of(folder):
    return sorted(path for path in folder.glob("*.bas") if path.with_suffix(".lua").exists())


def measure():
    twins = {program: best_of(["lua5.4", program.with_suffix(".lua")])
             for _, folder in SETS for program in programs_of(folder)}
    for engine, driver, goal in ENGINES:
        start_up = run_text(driver, "END\n")[1]
        for set_name, folder in SETS:
            ratios = {}
            for program in programs_of(folder):
                expected, lua_seconds = twins[program]
                output, seconds = best_of([*driver, program])
                if result_in(output) != result_in(expected):
                    raise SystemExit(f"{set_name}/{program.name} on the {engine} printed:\n{output}")
                ratios[program.stem] = (seconds - start_up) / lua_seconds
                yield f"{engine}: {set_name}/{program.stem}", f"{ratios[program.stem]:.1f} x", ""
            slowest = max(ratios, key=ratios.get)
            yield f"{engine}: {set_name}, geometric mean", f"{geometric_mean(ratios.values()):.1f} x", f"at most {goal} x"
            yield f"{engine}: {set_name}, slowest", f"{slowest} {ratios[slowest]:.1f} x", f"at most {SLOWEST_GOAL} x"
