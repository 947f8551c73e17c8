' Insertion sort of pseudo-random integers.
DIM a%(2000), n%, i%, j%, v%, seed%, pass%, check%
n% = 2000
FOR pass% = 1 TO 4
  seed% = pass%
  FOR i% = 1 TO n%
    seed% = (seed% * 1103515245 + 12345) MOD 2147483648
    a%(i%) = (seed% \ 65536) MOD 10000
  NEXT i%
  FOR i% = 2 TO n%
    v% = a%(i%)
    j% = i% - 1
    DO WHILE j% >= 1
      IF a%(j%) <= v% THEN EXIT DO
      a%(j% + 1) = a%(j%)
      j% = j% - 1
    LOOP
    a%(j% + 1) = v%
  NEXT i%
  check% = check% + a%(1) + a%(n% \ 2) * 3 + a%(n%) * 7
NEXT pass%
PRINT "result"; check%
