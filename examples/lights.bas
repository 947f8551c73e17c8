' Lights and motion: a servo sweeps while a strip of eight WS2812 LEDs fills with a rainbow.
' Show the Servos and WS2812 LEDs windows to watch them.
DIM colours%(7)
SETPIN GP4, PWM
SETPIN GP2, DOUT
FOR led = 0 TO 7
  colours%(led) = RGB(255 - led * 32, led * 32, 128)
NEXT led
FOR position = 0 TO 100 STEP 25
  SERVO 2, position
  WS2812 B, GP2, 8, colours%()
  PRINT "Servo at"; position; "%, first LED "; HEX$(colours%(0), 6)
  ' move the rainbow one LED along
  first% = colours%(0)
  FOR led = 0 TO 6 : colours%(led) = colours%(led + 1) : NEXT led
  colours%(7) = first%
  PAUSE 100
NEXT position
