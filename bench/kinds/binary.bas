' A recursive FUNCTION of a string result: each number's binary digits, built from those of its half.
DIM r%, s%, t$
FOR r% = 1 TO 60000
  t$ = twos$(r%)
  s% = (s% * 3 + LEN(t$) + ASC(RIGHT$(t$, 1))) MOD 100003
NEXT r%
PRINT "result"; s%
END

FUNCTION twos$(n%)
  IF n% < 2 THEN
    twos$ = CHR$(48 + n%)
  ELSE
    twos$ = twos$(n% \ 2) + CHR$(48 + (n% AND 1))
  ENDIF
END FUNCTION
