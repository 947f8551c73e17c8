' Sorting: an insertion sort of twenty random numbers, checked afterwards.
' Differs: Sorted:<*> -- RANDOMIZE 7 makes the same numbers on every run of the host interpreter and of an RP2040 board;
' an RP2350 board ignores it, and its RND gives new numbers each time
CONST SIZE = 20
DIM values(SIZE)
RANDOMIZE 7
FOR i = 1 TO SIZE : values(i) = INT(RND * 100) : NEXT i
FOR i = 2 TO SIZE
  item = values(i)
  j = i - 1
  DO WHILE j >= 1
    IF values(j) <= item THEN EXIT DO
    values(j + 1) = values(j)
    j = j - 1
  LOOP
  values(j + 1) = item
NEXT i
sorted = 1
FOR i = 2 TO SIZE
  IF values(i - 1) > values(i) THEN sorted = 0
NEXT i
PRINT "Sorted:"; : FOR i = 1 TO SIZE : PRINT values(i); : NEXT i : PRINT
IF sorted THEN PRINT "In order" ELSE PRINT "Out of order!"
