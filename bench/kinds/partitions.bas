' Partitions of a number counted by a recursive FUNCTION of two parameters, deep and branching,
' kept within the 50 nested calls that a board allows.
DIM r%, s%
FOR r% = 1 TO 36
  s% = (s% * 13 + parts%(30 + r% MOD 5, 12)) MOD 1000003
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
