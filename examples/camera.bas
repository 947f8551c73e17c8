' Camera: an OV7670 camera module sends pictures to the display.
' Window > Camera shows what the camera sees: a test scene with a red box to drag, or a picture file (Picture, then
' Choose Picture...). Each capture shows that view, scaled down, on the panel in the Display window.
' Choose CorvalisRP2350 in Simulate > Hardware and type the set-up lines below in the command box once first.
' Board: CorvalisRP2350 -- the camera statements of the RP2040 boards drive no OV7670
' Set-up: OPTION SYSTEM I2C GP20, GP21
' Set-up: OPTION SYSTEM SPI GP18, GP19, GP16
' Set-up: OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13
' Undo: OPTION LCDPANEL DISABLE
' Undo: OPTION SYSTEM SPI DISABLE
' Undo: OPTION SYSTEM I2C DISABLE
' GP0 and GP1 must be free: if sound.bas's OPTION AUDIO GP0, GP1 is still set, type OPTION AUDIO DISABLE first.
' Engines: host -- a core sees the camera only through the desktop program's Camera window, which a core run alone lacks
CAMERA OPEN GP0, GP1, GP10, GP17, GP22, GP2
CLS
FOR shot = 1 TO 3
  CAMERA CAPTURE 2
  PRINT "Picture"; shot; " captured"
NEXT shot
CAMERA CLOSE
