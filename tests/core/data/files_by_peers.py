#!/usr/bin/python3
"""Files that the core writes, judged by other programs, and theirs read back by the core:
- openssl decrypts what LONGSTRING AES128 (CBC and CTR) and BASE64 wrote, vector first, and the core decrypts what
  openssl encrypted;
- MATH(CRC32 ...) with the reflected parameters equals zlib's CRC-32;
- an array of a nested TYPE, sorted by name and searched by a pattern, is written with STRUCT SAVE; Python's struct
  module reads it at the offsets that LIST TYPE prints, and STRUCT LOAD in a new run restores every member.

usage: files_by_peers.py RUN_CORE
"""
import base64
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zlib

KEY = b"sixteen byte key"
PLAIN = b"Forty-eight bytes of plain text, in 3 AES blocks"
assert len(PLAIN) == 48

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(run_core, drive, text):
    source = drive / "program.bas"
    source.write_text(text)
    result = subprocess.run([run_core, "--drive-a", str(drive), str(source)], capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        failures.append(f"the run failed: {result.stdout[-1500:]} {result.stderr[-500:]}")
    return result.stdout


def openssl(mode, key, vector, data, decrypt):
    command = ["openssl", "enc", "-aes-128-" + mode, "-nopad", "-K", key.hex(), "-iv", vector.hex()]
    return subprocess.run(command + (["-d"] if decrypt else []), input=data, capture_output=True, check=True).stdout


WRITE_CIPHERS = f"""
DIM plain%(8), secret%(10), text%(12)
LONGSTRING LOAD plain%(), 48, "{PLAIN.decode()}"
FOR mode = 1 TO 2
  IF mode = 1 THEN LONGSTRING AES128 ENCRYPT CBC "{KEY.decode()}", plain%(), secret%()
  IF mode = 2 THEN LONGSTRING AES128 ENCRYPT CTR "{KEY.decode()}", plain%(), secret%()
  LONGSTRING BASE64 ENCODE secret%(), text%()
  OPEN "cipher" + STR$(mode) + ".b64" FOR OUTPUT AS #1 : LONGSTRING PRINT #1, text%(); : CLOSE #1
NEXT
PRINT "CRC "; HEX$(MATH(CRC32 "{PLAIN.decode()}", , &H04C11DB7, &HFFFFFFFF, &HFFFFFFFF, 1, 1))
"""

READ_CIPHERS = f"""
DIM secret%(10), text%(12), plain%(8)
FOR mode = 1 TO 2
  OPEN "openssl" + STR$(mode) + ".b64" FOR INPUT AS #1 : LINE INPUT #1, line$ : CLOSE #1
  LONGSTRING CLEAR text%() : LONGSTRING APPEND text%(), line$
  LONGSTRING BASE64 DECODE text%(), secret%()
  IF mode = 1 THEN LONGSTRING AES128 DECRYPT CBC "{KEY.decode()}", secret%(), plain%()
  IF mode = 2 THEN LONGSTRING AES128 DECRYPT CTR "{KEY.decode()}", secret%(), plain%()
  PRINT "PLAIN"; mode; " "; LGETSTR$(plain%(), 1, 255)
NEXT
"""

TYPES = """
TYPE tag
  code AS STRING LENGTH 4
  n AS INTEGER
END TYPE
TYPE person
  name AS STRING LENGTH 10
  age AS INTEGER
  height AS FLOAT
  label AS tag
  scores(2) AS INTEGER
END TYPE
DIM p(3) AS person
"""

SAVE_STRUCTS = TYPES + """
DATA "mallory", 41, "alice", 30, "Bob", 25, "carol", 35
FOR i = 0 TO 3
  READ p(i).name, p(i).age
  p(i).height = 1.5 + i / 8 : p(i).label.code = "t" + STR$(i) : p(i).label.n = -i * 1000
  p(i).scores(0) = i : p(i).scores(2) = 2 ^ 40 + i
NEXT
STRUCT SORT p().name, 2
PRINT "FOUND"; STRUCT(FIND p().name, "^c.r", , size); size
LIST TYPE
OPEN "people.dat" FOR OUTPUT AS #1 : STRUCT SAVE #1, p() : CLOSE #1
"""

LOAD_STRUCTS = TYPES + """
OPEN "people.dat" FOR INPUT AS #1 : STRUCT LOAD #1, p() : CLOSE #1
FOR i = 0 TO 3
  PRINT "P "; p(i).name; ","; p(i).age; ","; p(i).height; ","; p(i).label.code; ","; p(i).label.n;
  PRINT ","; p(i).scores(0); ","; p(i).scores(1); ","; p(i).scores(2)
NEXT
"""


def ciphers(run_core, drive):
    output = run(run_core, drive, WRITE_CIPHERS)
    for mode, name in ((1, "cbc"), (2, "ctr")):
        data = base64.b64decode((drive / f"cipher{mode}.b64").read_bytes())
        check(len(data) == 64, f"{name}: {len(data)} bytes written")
        check(openssl(name, KEY, data[:16], data[16:], True) == PLAIN, f"openssl cannot decrypt the core's {name}")
        vector = bytes(range(100, 116))
        theirs = vector + openssl(name, KEY, vector, PLAIN, False)
        (drive / f"openssl{mode}.b64").write_bytes(base64.b64encode(theirs) + b"\r\n")
    check(f"CRC {zlib.crc32(PLAIN):X}" in output, f"CRC-32 differs from zlib's {zlib.crc32(PLAIN):X}: {output}")
    output = run(run_core, drive, READ_CIPHERS)
    for mode in (1, 2):
        check(f"PLAIN {mode} {PLAIN.decode()}" in output, f"the core cannot decrypt openssl's mode {mode}: {output}")


def structures(run_core, drive):
    output = run(run_core, drive, SAVE_STRUCTS)
    check("FOUND 2 3" in output, f"the pattern search: {output}")
    offsets = {m[0]: int(m[1]) for m in re.findall(r"^\s+(\w+)(?:\(\d+\))? AS .*' offset=(\d+)", output, re.M)}
    sizes = {m[0]: int(m[1]) for m in re.findall(r"^TYPE (\w+)\r?\n(?:.*\r?\n)*?END TYPE  ' size=(\d+)", output, re.M)}
    data = (drive / "people.dat").read_bytes()
    size = sizes.get("PERSON", 0)
    check(size and len(data) == 4 * size, f"people.dat holds {len(data)} bytes for elements of {size}")
    people = []
    for i in range(4):
        element = data[i * size:(i + 1) * size]
        name = element[offsets["NAME"] + 1:offsets["NAME"] + 1 + element[offsets["NAME"]]].decode()
        label = offsets["LABEL"]
        code = element[label + offsets["CODE"] + 1:label + offsets["CODE"] + 1 + element[label + offsets["CODE"]]]
        age, = struct.unpack_from("<q", element, offsets["AGE"])
        height, = struct.unpack_from("<d", element, offsets["HEIGHT"])
        n, = struct.unpack_from("<q", element, label + offsets["N"])
        scores = struct.unpack_from("<3q", element, offsets["SCORES"])
        people.append((name, age, height, code.decode(), n, scores))
    check([p[0] for p in people] == ["alice", "Bob", "carol", "mallory"], f"not sorted by name: {people}")
    check(people[0][1:] == (30, 1.625, "t1", -1000, (1, 0, 2 ** 40 + 1)), f"alice's members: {people[0]}")

    output = run(run_core, drive, LOAD_STRUCTS)
    loaded = [[field.strip() for field in line[2:].split(",")] for line in output.splitlines() if line.startswith("P ")]
    saved = [[name, str(age), f"{height:g}", code, str(n), *map(str, scores)]
             for name, age, height, code, n, scores in people]
    check(loaded == saved, f"STRUCT LOAD restored {loaded}, not {saved}")


def main():
    with tempfile.TemporaryDirectory() as folder:
        ciphers(sys.argv[1], pathlib.Path(folder))
        structures(sys.argv[1], pathlib.Path(folder))
    for failure in failures:
        print(failure)
    print("all files agree" if not failures else f"{len(failures)} checks failed")
    return 1 if failures else 0


sys.exit(main())
