' G-code: two stepper motors draw a square and a diagonal, as a plotter's X and Y axes would.
' To watch the motors turn, wire them before the run in the window that Window > Stepper Motors / TMC22xx opens:
' motor 1 a STEP / DIR driver on GP2,GP3, motor 2 one on GP4,GP5, then Use.
' STEPPER GC takes one line of G-code at a time.
' Engines: core -- the firmware reports its own state at INIT and RUN, which the host interpreter's STEPPER does not
' Board: CorvalisRP2350 -- STEPPER is an RP2350 statement: choose that board in Simulate > Hardware
STEPPER INIT
STEPPER AXIS X, GP2, GP3
STEPPER AXIS Y, GP4, GP5
STEPPER POSITION HOME
STEPPER GC G90 G1 X20 F3000
STEPPER GC G1 Y20
STEPPER GC G1 X0
STEPPER GC G1 Y0
STEPPER GC G1 X10 Y10
STEPPER RUN
DO WHILE PEEK(STEPPER ACTIVE)
  PAUSE 10
LOOP
PRINT "At X"; PEEK(STEPPER X); ", Y"; PEEK(STEPPER Y)
STEPPER CLOSE
