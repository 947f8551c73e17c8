' Digit sums in an inner loop and a running checksum.
DIM i%, n%, s%, c%
FOR i% = 1 TO 1500000
  n% = i% : s% = 0
  DO WHILE n% > 0
    s% = s% + n% MOD 10
    n% = n% \ 10
  LOOP
  c% = (c% * 31 + s%) MOD 1000003
NEXT i%
PRINT "result"; c%
