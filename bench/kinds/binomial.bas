' Binomial coefficients by Pascal's rule: a recursive FUNCTION of two parameters, branching twice at each depth.
DIM r%, s%
FOR r% = 1 TO 3
  s% = (s% * 7 + c%(20 + r%, 10)) MOD 100003
NEXT r%
PRINT "result"; s%
END

FUNCTION c%(n%, k%)
  IF k% = 0 OR k% = n% THEN
    c% = 1
  ELSE
    c% = c%(n% - 1, k% - 1) + c%(n% - 1, k%)
  ENDIF
END FUNCTION
