' A recursive SUB with a parameter of every type, passed by value and by reference.
DIM total!, count%, tag$
FOR r% = 1 TO 8
  tag$ = ""
  visit 22, 1.5, "x", total!, count%, tag$
NEXT r%
PRINT "result"; INT(total!) MOD 100003 + count% + LEN(tag$)
END

SUB visit(BYVAL depth%, BYVAL scale!, BYVAL mark$, BYREF sum!, BYREF n%, BYREF trail$)
  n% = n% + 1
  sum! = sum! + scale! * depth%
  IF LEN(trail$) < 40 THEN trail$ = trail$ + mark$
  IF depth% > 0 THEN
    visit depth% - 1, scale! * 0.5, "l", sum!, n%, trail$
    visit depth% - 2, scale! + 0.25, "r", sum!, n%, trail$
  ENDIF
END SUB
