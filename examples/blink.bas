' Blink: the board's LED on GP25 flashes ten times.
' Watch the LED on the board picture, or the pin in the Pins pane.
SETPIN GP25, DOUT
FOR flash = 1 TO 10
  PIN(GP25) = 1 : PAUSE 100
  PIN(GP25) = 0 : PAUSE 100
NEXT flash
PRINT "Blinked"; flash - 1; " times"
