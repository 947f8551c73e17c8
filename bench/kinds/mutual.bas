' Fib-style calls: two FUNCTIONs that call each other.
PRINT "result"; a%(32)
END

FUNCTION a%(n%)
  IF n% < 2 THEN
    a% = 1
  ELSE
    a% = (a%(n% - 1) + b%(n% - 2)) MOD 100003
  ENDIF
END FUNCTION

FUNCTION b%(n%)
  IF n% < 2 THEN b% = 2 ELSE b% = (a%(n% - 1) + b%(n% - 2)) MOD 100003
END FUNCTION
