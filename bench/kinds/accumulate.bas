' SUBs of several parameters called from a loop: BYVAL values summed into BYREF totals, a string grown by reference.
DIM sum!, squares!, count%, i%, line$
FOR i% = 1 TO 200000
  tally 0.5 * (i% MOD 17), sum!, squares!, count%
  IF (i% AND 127) = 0 THEN line$ = ""
  mark i% AND 7, line$
NEXT i%
PRINT "result"; INT(sum!) MOD 100003 + INT(squares!) MOD 1000 + count% + LEN(line$)
END

SUB tally(BYVAL x!, BYREF total!, BYREF sq!, BYREF n%)
  total! = total! + x!
  sq! = sq! + x! * x!
  n% = n% + 1
END SUB

SUB mark(BYVAL k%, BYREF s$)
  IF k% = 0 THEN s$ = s$ + "." ELSE s$ = s$ + CHR$(96 + k%)
END SUB
