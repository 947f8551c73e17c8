' A PIO state machine reverses the bits of each word that it is given.
' The program pulls a word, mirrors it into the input shift register, and pushes it back.
' Differs: <*>: <*> -- the listing of ".end program list" gives each word with its line text on the host, alone on a core
PIO ASSEMBLE 0, ".program reverse"
PIO ASSEMBLE 0, ".wrap target"
PIO ASSEMBLE 0, "pull block"
PIO ASSEMBLE 0, "mov isr, ::osr"
PIO ASSEMBLE 0, "push block"
PIO ASSEMBLE 0, ".wrap"
PIO ASSEMBLE 0, ".end program list"

PIO INIT MACHINE 0, 0, 1000000, 0, PIO(EXECCTRL GP0, PIO(.WRAP TARGET), PIO(.WRAP))
PIO START 0, 0

FOR i = 0 TO 4
  PIO WRITE 0, 0, 1, 1 << i
  PIO READ 0, 0, 1, reversed%
  PRINT HEX$(1 << i, 8); " reversed is "; HEX$(reversed%, 8)
NEXT i
PIO STOP 0, 0
