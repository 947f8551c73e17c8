' Weather: a DS18B20 thermometer on a 1-Wire bus at GP4, and a DHT22 humidity sensor at GP5.
' Set the readings in the Temperature / Humidity window; the program prints a line every half second.
' Engines: host -- a core hears these sensors only once the desktop program's window has put them on its pins
FOR reading = 1 TO 3
  HUMID GP5, temperature, humidity
  PRINT "1-Wire: "; STR$(TEMPR(GP4), 0, 1); " C   DHT22: "; STR$(temperature, 0, 1); " C, "; STR$(humidity, 0, 1); " %"
  PAUSE 500
NEXT reading
' The thermometer's precision can be set: 0 is the quickest and coarsest, 3 the finest.
TEMPR START GP4, 3
PRINT "Finest reading: "; STR$(TEMPR(GP4), 0, 4); " C"
