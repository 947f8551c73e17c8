' Takeuchi's function: three parameters, deep recursion, calls as arguments.
DIM r%, s%
FOR r% = 1 TO 60
  s% = (s% * 7 + tak%(18 + r% MOD 3, 12, 6)) MOD 100003
NEXT r%
PRINT "result"; s%
END

FUNCTION tak%(x%, y%, z%)
  IF y% >= x% THEN
    tak% = z%
  ELSE
    tak% = tak%(tak%(x% - 1, y%, z%), tak%(y% - 1, z%, x%), tak%(z% - 1, x%, y%))
  ENDIF
END FUNCTION
