"""The programs of bench/ on each engine, as multiples of the time of their Lua twins."""
from statistics import geometric_mean

from harness import BENCH, CORE_TARGETS, RUN_CORE, RUN_HOST, best_of, run_text

TARGETS = [*CORE_TARGETS, "run_host"]

ENGINES = [
    ("core, OPTION COMPILE OFF", [RUN_CORE, "--setup", "OPTION COMPILE OFF"], 15),
    ("core, OPTION COMPILE ON", [RUN_CORE, "--setup", "OPTION COMPILE ON"], 4),
    ("host interpreter", [RUN_HOST], 25),
]


def result_in(output):
    return next((line.split() for line in output.splitlines() if line.startswith("result")), None)


def measure():
    programs = sorted(path for path in BENCH.glob("*.bas") if path.with_suffix(".lua").exists())
    twins = {program: best_of(["lua5.4", program.with_suffix(".lua")]) for program in programs}
    for engine, driver, limit in ENGINES:
        start_up = run_text(driver, "END\n")[1]
        ratios = []
        for program, (expected, lua_seconds) in twins.items():
            output, seconds = best_of([*driver, program])
            if result_in(output) != result_in(expected):
                raise SystemExit(f"{program.name} on the {engine} printed:\n{output}")
            ratios.append((seconds - start_up) / lua_seconds)
            yield f"{engine}: {program.stem}", f"{ratios[-1]:.1f} x", ""
        yield f"{engine}: geometric mean", f"{geometric_mean(ratios):.1f} x", f"at most {limit} x"
