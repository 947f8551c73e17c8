' Text frames: a window system of character cells, on the console (and on the display when there is one).
' The Console shows the frame in its colours, as a terminal on the board's serial line would.
' Boxes split into panels, text wraps inside them, and an overlay pops up above the rest.
' The RP2350 boards have FRAME; the RP2040 boards do not, so choose CorvalisRP2350 in Simulate > Hardware.
' Board: CorvalisRP2350 -- FRAME is an RP2350 statement
FRAME CREATE
' The box is 41 cells wide where there is room: a display of 320 pixels has only 40 columns.
wide = MIN(41, FRAME(WIDTH) - 1)
FRAME BOX 0, 0, wide, 8, 2, 1, RGB(CYAN), DOUBLE
FRAME TITLE 1, "Notes"
FRAME TITLE 2, "Stock"
FRAME PRINT 1, "Drawing changes the cells in memory; FRAME WRITE sends only what changed.", , WRAP
FOR item = 1 TO 4
  FRAME PRINT 2, "Shelf" + STR$(item) + ":" + STR$(item * 12) + CHR$(10), RGB(GREEN)
NEXT item
FRAME OVERLAY 10, 22, 4, RGB(YELLOW)
FRAME PRINT 10, "Pops up over the box"
FRAME SHOW 10, 10, 4
' The last line goes into a panel of its own below the box, and the cursor, shown, waits on the row after it.
FRAME PANEL 3, 0, 9, wide, 2
FRAME PRINT 3, "The frame has " + STR$(FRAME(WIDTH)) + " columns" + CHR$(10), RGB(WHITE)
FRAME CURSOR ON
FRAME WRITE
FRAME CLOSE
