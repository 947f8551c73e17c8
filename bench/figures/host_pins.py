"""A loop that toggles a pin on the host interpreter, against the same loop assigning a variable."""
from harness import RUN_HOST, run_text

TARGETS = ["run_host"]
TURNS = 3_000_000

ASSIGNING = f"""
SETPIN GP2, DOUT
FOR i = 1 TO {TURNS} : x = i AND 1 : NEXT
"""

TOGGLING = f"""
SETPIN GP2, DOUT
FOR i = 1 TO {TURNS} : PIN(GP2) = i AND 1 : NEXT
"""


def measure():
    assigning = run_text([RUN_HOST], ASSIGNING)[1]
    toggling = run_text([RUN_HOST], TOGGLING)[1]
    yield "pin toggles a second", f"{TURNS / toggling:,.0f}", ""
    yield "time of toggling / time of assigning", f"{toggling / assigning:.2f}", "at most 2"
