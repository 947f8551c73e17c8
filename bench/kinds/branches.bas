' A recursive SUB that walks a binary tree: two BYVAL parameters, and two BYREF ones that every depth updates.
DIM total%, nodes%, r%
FOR r% = 1 TO 30
  branch 16, r%, total%, nodes%
NEXT r%
PRINT "result"; total% + nodes%
END

SUB branch(BYVAL d%, BYVAL v%, BYREF sum%, BYREF n%)
  n% = n% + 1
  sum% = (sum% + v% * d%) MOD 100003
  IF d% > 0 THEN
    branch d% - 1, (v% * 2) MOD 1009, sum%, n%
    branch d% - 1, (v% * 2 + 1) MOD 1009, sum%, n%
  ENDIF
END SUB
