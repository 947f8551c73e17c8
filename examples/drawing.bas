' Drawing: circles, boxes, lines and text on the display.
' Show the Display window to watch it.
' Set-up: OPTION LCDPANEL VIRTUAL_C
' Undo: OPTION LCDPANEL DISABLE
CLS RGB(0, 0, 64)
FOR r = 10 TO 60 STEP 10
  CIRCLE KX.HRES / 2, KX.VRES / 2, r, 2, 1, RGB(255, 255 - r * 4, r * 4)
NEXT r
BOX 10, 10, 80, 40, 3, RGB(GREEN), RGB(0, 96, 0)
LINE 0, KX.VRES - 1, KX.HRES - 1, 0, 1, RGB(YELLOW)
TEXT KX.HRES / 2, 20, "Quillon", "CT", 2, 1, RGB(WHITE)
PRINT "Drew on a screen of"; KX.HRES; " x"; KX.VRES
