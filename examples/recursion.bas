' Recursion: FUNCTIONs and SUBs that call themselves.
FUNCTION Factorial(n AS INTEGER) AS INTEGER
  IF n <= 1 THEN Factorial = 1 ELSE Factorial = n * Factorial(n - 1)
END FUNCTION

SUB Hanoi(discs, source$, target$, spare$)
  IF discs = 0 THEN EXIT SUB
  Hanoi discs - 1, source$, spare$, target$
  moves = moves + 1
  Hanoi discs - 1, spare$, target$, source$
END SUB

PRINT "10! ="; Factorial(10)
moves = 0
Hanoi 6, "A", "C", "B"
PRINT "Six discs of Hanoi take"; moves; " moves"
