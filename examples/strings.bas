' Strings: words counted, reversed and spelled backwards.
sentence$ = "the quick brown fox jumps over the lazy dog"
words = 0
reversed$ = ""
previous$ = " "
FOR i = 1 TO LEN(sentence$)
  c$ = MID$(sentence$, i, 1)
  reversed$ = c$ + reversed$
  IF c$ <> " " AND previous$ = " " THEN words = words + 1
  previous$ = c$
NEXT i
PRINT "Words:"; words
PRINT "Backwards: "; reversed$
PRINT "First word: "; LEFT$(sentence$, INSTR(sentence$, " ") - 1)
PRINT "Last word: "; RIGHT$(sentence$, 3)
