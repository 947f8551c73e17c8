#!/usr/bin/python3
"""Runs matrix, statistics, quaternion and FFT work on the core under OPTION BASE 0 and 1 and compares every result
with what NumPy makes of the same numbers, to 1e-9. The rows come from ARRAY SLICE, and a structure member column
a().x feeds SCALE and MEAN.

usage: maths_by_numpy.py RUN_CORE
"""
import subprocess
import sys
import tempfile

import numpy as np

TOLERANCE = 1e-9


def program(b):
    return f"""OPTION BASE {b}
TYPE sample
  x AS FLOAT
  label AS STRING LENGTH 3
END TYPE
seed% = 12345
FUNCTION rnd01()
  seed% = (seed% * 1103515245 + 12345) MOD 2147483648
  rnd01 = seed% / 2147483648 - 0.5
END FUNCTION
SUB show(name$, v())
  LOCAL i
  PRINT name$;
  FOR i = {b} TO BOUND(v())
    PRINT " "; FORMAT$(v(i), "%.17e");
  NEXT
  PRINT
END SUB
DIM m({b}+4, {b}+4), mi({b}+4, {b}+4), prod({b}+4, {b}+4)
FOR r = {b} TO {b}+4 : FOR c = {b} TO {b}+4 : m(c, r) = rnd01() : NEXT : NEXT
MATH M_INVERSE m(), mi()
MATH M_MULT m(), mi(), prod()
DIM flat({b}+24), flat_inverse({b}+24), flat_product({b}+24)
k = {b}
FOR r = {b} TO {b}+4
  FOR c = {b} TO {b}+4
    flat(k) = m(c, r) : flat_inverse(k) = mi(c, r) : flat_product(k) = prod(c, r) : k = k + 1
  NEXT
NEXT
show "M", flat() : show "INV", flat_inverse() : show "PROD", flat_product()
DIM row1({b}+4), row2({b}+4)
ARRAY SLICE m(), , {b}+1, row1()
ARRAY SLICE m(), , {b}+3, row2()
show "ROW1", row1() : show "ROW2", row2()
PRINT "CORREL "; FORMAT$(MATH(CORREL row1(), row2()), "%.17e")
DIM s({b}+10) AS sample, sx({b}+10), scaled({b}+10)
FOR i = {b} TO {b}+10 : s(i).x = rnd01() * 100 : sx(i) = s(i).x : NEXT
MATH SCALE s().x, 2.5, scaled()
show "SX", sx() : show "SCALED", scaled()
PRINT "MEAN "; FORMAT$(MATH(MEAN s().x), "%.17e")
PRINT "MEDIAN "; FORMAT$(MATH(MEDIAN sx()), "%.17e")
PRINT "SD "; FORMAT$(MATH(SD sx()), "%.17e")
DIM q({b}+4), v({b}+4), rv({b}+4)
MATH Q_CREATE 0.7, 1, 2, 3, q()
MATH Q_VECTOR 1, -2, 0.5, v()
MATH Q_ROTATE q(), v(), rv()
show "Q", q() : show "RV", rv()
DIM w({b}+1023), f({b}+1, {b}+1023), re({b}+1023), im({b}+1023)
FOR i = {b} TO {b}+1023 : w(i) = rnd01() : NEXT
MATH FFT w(), f()
FOR i = {b} TO {b}+1023 : re(i) = f({b}, i) : im(i) = f({b}+1, i) : NEXT
show "W", w() : show "RE", re() : show "IM", im()
"""


def rotation_matrix(w, x, y, z):
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


def expectations(values):
    m = values["M"].reshape(5, 5)  # m[row][column], as the program printed it
    inverse = values["INV"].reshape(5, 5)
    half = 0.35
    raw = np.array([np.cos(half), *(np.array([1.0, 2.0, 3.0]) * np.sin(half))])
    q = raw / np.linalg.norm(raw)
    spectrum = np.fft.fft(values["W"])
    return {
        "M_INVERSE": (inverse, np.linalg.inv(m)),
        "M_MULT": (values["PROD"].reshape(5, 5), m @ inverse),
        "ARRAY SLICE": (np.concatenate([values["ROW1"], values["ROW2"]]), np.concatenate([m[1], m[3]])),
        "CORREL": (values["CORREL"], np.corrcoef(values["ROW1"], values["ROW2"])[0, 1]),
        "SCALE a().x": (values["SCALED"], values["SX"] * 2.5),
        "MEAN a().x": (values["MEAN"], np.mean(values["SX"])),
        "MEDIAN": (values["MEDIAN"], np.median(values["SX"])),
        "SD": (values["SD"], np.std(values["SX"], ddof=1)),
        "Q_CREATE": (values["Q"][:4], q),
        "Q_ROTATE": (values["RV"][1:4] * values["RV"][4], rotation_matrix(*q) @ np.array([1, -2, 0.5])),
        "FFT": (np.concatenate([values["RE"], values["IM"]]), np.concatenate([spectrum.real, spectrum.imag])),
    }


def main():
    run_core = sys.argv[1]
    failures = 0
    for base in (0, 1):
        with tempfile.NamedTemporaryFile("w", suffix=".bas") as source:
            source.write(program(base))
            source.flush()
            run = subprocess.run([run_core, source.name], capture_output=True, text=True, timeout=120)
        values = {}
        for line in run.stdout.splitlines():
            words = line.split()
            try:
                values[words[0]] = np.array([float(word) for word in words[1:]])
            except (ValueError, IndexError):
                print(f"OPTION BASE {base}: unexpected output: {line}")
                failures += 1
        if run.returncode != 0 or failures:
            print(run.stdout[-2000:], run.stderr[-2000:])
            return 1
        for name, (got, wanted) in expectations(values).items():
            error = float(np.max(np.abs(np.asarray(got) - np.asarray(wanted))))
            if not error < TOLERANCE:
                print(f"OPTION BASE {base}: {name} is off by {error:.3g}")
                failures += 1
    print("all results agree" if not failures else f"{failures} results differ")
    return 1 if failures else 0


sys.exit(main())
