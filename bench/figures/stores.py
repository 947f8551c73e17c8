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
}


def measure():
    for chip, edition in {"RP2350": "rp2350", "RP2040": "zedu"}.items():
        output = run([TIME_STORES, "--edition", edition])[0]
        for line in output.splitlines():
            name, milliseconds = line.split()
            yield f"{chip}: {WHAT[name]}", f"{float(milliseconds):.2f} ms", ""
