' GPS: a receiver on COM1 reports where and when the board is, and STAR finds the Moon from that fix.
' Choose a place in the GPS window; the receiver sends its NMEA sentences once a second.
' Engines: host -- a core hears the receiver only through the desktop program's GPS window, which a core run alone lacks
SETPIN GP1, GP0, COM1
OPEN "COM1:9600" AS GPS, 0
DO WHILE NOT GPS(VALID)
  PAUSE 100
LOOP
PRINT "Fix at "; STR$(GPS(LATITUDE), 0, 4); ", "; STR$(GPS(LONGITUDE), 0, 4)
PRINT "Satellites in view:"; GPS(SATELLITES)
STAR MOON altitude, azimuth
IF altitude > 0 THEN PRINT "The Moon is up" ELSE PRINT "The Moon is below the horizon"
CLOSE GPS
