' Files: a small log written to drive A:, then read back line by line.
OPEN "A:/example-log.txt" FOR OUTPUT AS #1
FOR reading = 1 TO 5
  PRINT #1, "reading"; reading; ","; reading * reading
NEXT reading
CLOSE #1
OPEN "A:/example-log.txt" FOR INPUT AS #1
DO WHILE NOT EOF(#1)
  LINE INPUT #1, row$
  PRINT row$
LOOP
CLOSE #1
KILL "A:/example-log.txt"
