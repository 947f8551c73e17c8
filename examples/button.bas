' Button: an interrupt counts presses of a button on GP2 for three seconds.
' Click the pin on the board picture to press the button; the pull-up keeps it high until then.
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
