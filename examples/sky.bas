' Sky: where the Sun, the Moon and Saturn stand, seen from Greenwich on a June evening.
' LOCATION gives the time and place (a GPS module does the same by itself); ASTRO works out each body's
' altitude and azimuth in degrees, and its right ascension (hours) and declination (degrees).
' The RP2350 boards have these statements; the RP2040 boards do not, so choose CorvalisRP2350 in Simulate > Hardware.
' Board: CorvalisRP2350 -- LOCATION and ASTRO are RP2350 statements
LOCATION "15/06/2025 22:30:00", 51.4779, -0.0015, sidereal
PRINT "Local sidereal time "; STR$(sidereal, 0, 3); " hours"
ASTRO SUN altitude, azimuth, ra, dec
PRINT "Sun:    altitude "; STR$(altitude, 0, 2); ", azimuth "; STR$(azimuth, 0, 2)
ASTRO MOON altitude, azimuth
PRINT "Moon:   altitude "; STR$(altitude, 0, 2); ", azimuth "; STR$(azimuth, 0, 2)
ASTRO SATURN altitude, azimuth, ra, dec
PRINT "Saturn: altitude "; STR$(altitude, 0, 2); ", azimuth "; STR$(azimuth, 0, 2)
IF altitude < 0 THEN PRINT "Saturn has not risen yet" ELSE PRINT "Saturn is up"
