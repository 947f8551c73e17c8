' A recursive SUB of BYVAL parameters that counts into a BYREF one.
DIM moves%, r%
FOR r% = 1 TO 30
  hanoi 16, 1, 3, 2, moves%
NEXT r%
PRINT "result"; moves%
END

SUB hanoi(BYVAL n%, BYVAL f%, BYVAL t%, BYVAL v%, BYREF m%)
  IF n% > 0 THEN
    hanoi n% - 1, f%, v%, t%, m%
    m% = (m% * 3 + f% * 5 + t%) MOD 100003
    hanoi n% - 1, v%, t%, f%, m%
  ENDIF
END SUB
