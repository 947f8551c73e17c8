' Controls: a button, a switch, a gauge and a number box on a touch panel.
' Press them with the mouse on the Display window, which opens with the panel's set-up; the interrupt says which one
' was touched. They wait 20 seconds for presses, or until a key is pressed in the Console.
' Set-up: OPTION SYSTEM SPI GP18, GP19, GP16
' Set-up: OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13
' Set-up: OPTION TOUCH GP12, GP11
' Set-up: OPTION GUI CONTROLS 20
' Undo: OPTION GUI CONTROLS 0
' Undo: OPTION TOUCH DISABLE
' Undo: OPTION LCDPANEL DISABLE
' Undo: OPTION SYSTEM SPI DISABLE
' Engines: core -- the host interpreter draws GUI BITMAP, but has no touch controls
CLS
GUI BUTTON #1, "Start|Stop", 10, 10, 100, 40, RGB(WHITE), RGB(BLUE)
GUI SWITCH #2, "Off|On", 120, 10, 100, 40, RGB(WHITE), RGB(GREEN)
GUI GAUGE #3, 250, 160, 50, RGB(WHITE), RGB(BLACK), 0, 100
GUI NUMBERBOX #4, 10, 180, 100, 40
GUI INTERRUPT Touched
CTRLVAL(#2) = 1
FOR level = 0 TO 100 STEP 25
  CTRLVAL(#3) = level
  CTRLVAL(#4) = level / 10
  PAUSE 50
NEXT level
PRINT "Switch"; CTRLVAL(#2); ", gauge"; CTRLVAL(#3); ", number box"; CTRLVAL(#4)
PRINT "The button reads "; CTRLVAL(#1)
PRINT "Press the controls on the Display window; a key in the Console ends the program."
start = TIMER
DO WHILE INKEY$ = "" AND TIMER - start < 20000
  PAUSE 20
LOOP
GUI DELETE ALL
END

SUB Touched
  PRINT "Touched control"; TOUCH(REF)
END SUB
