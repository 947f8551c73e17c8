' Primes: the sieve of Eratosthenes finds every prime below 1000.
CONST LIMIT = 1000
DIM composite%(LIMIT)
count = 0
FOR n = 2 TO LIMIT
  IF NOT composite%(n) THEN
    count = count + 1
    FOR multiple = n * n TO LIMIT STEP n
      composite%(multiple) = 1
    NEXT multiple
  ENDIF
NEXT n
PRINT "There are"; count; " primes below"; LIMIT
