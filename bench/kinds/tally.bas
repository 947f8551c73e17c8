' A SUB called from a loop with two BYVAL parameters, an integer and a float, and three BYREF ones that it updates.
DIM total!, count%, top%, i%, v%
FOR i% = 1 TO 3000000
  v% = (i% * 37) MOD 1001
  tally v%, 0.5, total!, count%, top%
NEXT i%
PRINT "result"; INT(total!) MOD 100003 + count% + top%
END

SUB tally(BYVAL v%, BYVAL w!, BYREF sum!, BYREF n%, BYREF most%)
  sum! = sum! + v% * w!
  n% = n% + 1
  IF v% > most% THEN most% = v%
END SUB
