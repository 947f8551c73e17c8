' A SUB called from a loop with strings: an element given by value, a line grown by reference, and a count.
DIM line$, words$(7), count%, i%, check%
FOR i% = 0 TO 7
  words$(i%) = CHR$(97 + i%) + CHR$(65 + i%)
NEXT i%
FOR i% = 1 TO 200000
  IF (i% AND 31) = 0 THEN line$ = ""
  append line$, words$(i% AND 7), count%
  check% = (check% * 7 + LEN(line$) + ASC(RIGHT$(line$, 1))) MOD 100003
NEXT i%
PRINT "result"; check% + count%
END

SUB append(BYREF s$, BYVAL w$, BYREF n%)
  s$ = s$ + w$
  n% = n% + 1
END SUB
