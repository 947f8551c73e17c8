' Clock: the real-time clock on the I2C bus keeps the date and time while the board is off.
' RTC SETTIME sets it, RTC GETTIME copies it into DATE$ and TIME$.
' On a board, OPTION SYSTEM I2C GP0, GP1 at the prompt tells it where the clock is wired.
' Engines: host -- a core reaches the clock through the desktop program's I2C Devices window, which a core run alone lacks
RTC SETTIME 25, 12, 31, 23, 59, 58
RTC GETTIME
PRINT "Set to "; DATE$; " "; TIME$
PAUSE 2500
RTC GETTIME
PRINT "A moment later it is "; DATE$; " "; LEFT$(TIME$, 5)
