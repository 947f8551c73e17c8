"""The first F5 on a core after a change of board or options, from the desktop program, offscreen."""
from harness import BUILD, run

TARGETS = ["time_app", "corvalis_rp2350_x64", "corvalis_zedu_x64"]
TIME_APP = BUILD / "tests/time_app"
BOARDS = {"RP2350": "CorvalisRP2350", "RP2040": "CorvalisRP2040"}


def figures(board):
    output = run([TIME_APP, "--board", board, "first"])[0]
    return {name: float(value) for name, value in (line.split() for line in output.splitlines())}


def measure():
    for chip, board in BOARDS.items():
        best = min((figures(board) for _ in range(3)), key=lambda result: result["first_ms"])
        yield f"{chip}: F5 to the output", f"{best['first_ms']:.0f} ms", "under 2000 ms"
        yield f"{chip}: starting the core", f"{best['start_ms']:.0f} ms", ""
        yield f"{chip}: {best['setup_lines']:.0f} OPTION lines", f"{best['setup_ms']:.0f} ms", ""
        yield f"{chip}: AUTOSAVE, then RUN to the output", f"{best['autosave_ms']:.0f} + {best['run_ms']:.0f} ms", ""
        yield f"{chip}: longest time with the same status", f"{best['silence_ms']:.0f} ms", "under 1000 ms"
