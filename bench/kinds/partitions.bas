' Partitions of a number counted by a recursive FUNCTION of two parameters, deep and branching.
DIM r%, s%
FOR r% = 1 TO 4
  s% = (s% * 13 + parts%(44 + r%, 12)) MOD 1000003
NEXT r%
PRINT "result"; s%
END

FUNCTION parts%(n%, k%)
  IF n% = 0 THEN
    parts% = 1
  ELSEIF n% < 0 OR k% = 0 THEN
    parts% = 0
  ELSE
    parts% = parts%(n% - k%, k%) + parts%(n%, k% - 1)
  ENDIF
END FUNCTION
