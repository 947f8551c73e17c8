' SUBs that change their by-reference parameters and keep LOCAL variables.
DIM x%, y%, z%, i%
x% = 1 : y% = 2 : z% = 3
FOR i% = 1 TO 1500000
  rotate x%, y%, z%
  bump z%, i%
NEXT i%
PRINT "result"; x% + y% + z%
END

SUB rotate(a%, b%, c%)
  LOCAL t%
  t% = a%
  a% = b%
  b% = (c% + t%) MOD 1000
END SUB

SUB bump(c%, n%)
  LOCAL k%, m%
  k% = n% MOD 13
  m% = k% * k%
  c% = (c% + m%) MOD 10007
END SUB
