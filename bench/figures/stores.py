"""The stores of a core's flash, typed at the prompt: each from the typed line to the prompt after it."""
from harness import BUILD, run

TARGETS = ["time_stores", "corvalis_rp2350_x64", "corvalis_zedu_x64"]
TIME_STORES = BUILD / "tests/time_stores"
WHAT = {
    "autosave": "AUTOSAVE of 300 lines",
    "flash": "FLASH SAVE 1",
    "var": "VAR SAVE of one variable more",
    "option": "OPTION TAB",
    "nothing": "REM, what typing a line costs",
    "var_in_program": "VAR SAVE, in a running program's loop",
    "option_in_program": "OPTION TAB, in a running program's loop",
}


def measure():
    for chip, edition in {"RP2350": "rp2350", "RP2040": "zedu"}.items():
        output = run([TIME_STORES, "--edition", edition])[0]
        for line in output.splitlines():
            name, milliseconds = line.split()
            value = float(milliseconds)
            shown = f"{value * 1000:.0f} µs" if name.endswith("in_program") else f"{value:.2f} ms"
            yield f"{chip}: {WHAT[name]}", shown, ""
