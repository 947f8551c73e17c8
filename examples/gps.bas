' GPS: a receiver on COM1 reports where and when the board is, and STAR finds the Moon from that fix.
' Choose CorvalisRP2350 in Simulate > Hardware, then a place in the GPS window; the receiver sends its NMEA sentences
' once a second.
' Board: CorvalisRP2350 -- STAR is an RP2350 statement
' GP0 and GP1 must be free: if sound.bas's OPTION AUDIO GP0, GP1 is still set, type OPTION AUDIO DISABLE first.
' Engines: host -- a core hears the receiver only through the desktop program's GPS window, which a core run alone lacks
SETPIN GP1, GP0, COM1
OPEN "COM1:9600" AS GPS, 0
DO WHILE NOT GPS(VALID)
  PAUSE 100
LOOP
' The fix comes in the first sentence of each second and the satellites in the second one, so the count waits for it.
PAUSE 1000
PRINT "Fix at "; STR$(GPS(LATITUDE), 0, 4); ", "; STR$(GPS(LONGITUDE), 0, 4)
PRINT "Satellites in view:"; GPS(SATELLITES)
STAR MOON altitude, azimuth
IF altitude > 0 THEN PRINT "The Moon is up" ELSE PRINT "The Moon is below the horizon"
CLOSE GPS
