' Nested float loops over 2-D arrays: a matrix product, ten times.
DIM a!(79, 79), b!(79, 79), c!(79, 79), i%, j%, k%, rep%, s!, total!, r%
FOR i% = 0 TO 79
  FOR j% = 0 TO 79
    a!(i%, j%) = (i% + j%) / 80
    b!(i%, j%) = ((i% * j%) MOD 7) / 7
  NEXT j%
NEXT i%
FOR rep% = 1 TO 10
  FOR i% = 0 TO 79
    FOR j% = 0 TO 79
      s! = 0
      FOR k% = 0 TO 79
        s! = s! + a!(i%, k%) * b!(k%, j%)
      NEXT k%
      c!(i%, j%) = s! / rep%
    NEXT j%
  NEXT i%
  FOR i% = 0 TO 79
    FOR j% = 0 TO 79
      total! = total! + c!(i%, j%)
    NEXT j%
  NEXT i%
NEXT rep%
r% = INT(total! * 1000)
PRINT "result"; r%
