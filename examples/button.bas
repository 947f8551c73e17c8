' Button: an interrupt counts presses of a button on GP2 for three seconds.
' Click the round LED of GP2's label beside the board picture to press the button, and click it again to let go:
' the pull-up keeps the pin high until then, and each press counts once.
SETPIN GP2, INTL, Pressed, PULLUP
presses = 0
TIMER = 0
DO WHILE TIMER < 3000
  PAUSE 10
LOOP
SETPIN GP2, OFF
PRINT "The button was pressed"; presses; " time(s)"
END

SUB Pressed
  presses = presses + 1
END SUB
