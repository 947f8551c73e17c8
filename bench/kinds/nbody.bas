' Five bodies under gravity: float arithmetic on 1-D arrays.
DIM x!(4), y!(4), z!(4), vx!(4), vy!(4), vz!(4), m!(4)
DIM i%, j%, n%, dx!, dy!, dz!, d2!, mag!, e!, r%
FOR i% = 0 TO 4
  x!(i%) = i% * 1.5 - 3 : y!(i%) = (i% MOD 3) - 1 : z!(i%) = i% * 0.25
  vx!(i%) = (i% MOD 2) * 0.1 : vy!(i%) = 0.05 * i% : vz!(i%) = -0.02 * i%
  m!(i%) = 1 + i% * 0.5
NEXT i%
FOR n% = 1 TO 48000
  FOR i% = 0 TO 3
    FOR j% = i% + 1 TO 4
      dx! = x!(i%) - x!(j%) : dy! = y!(i%) - y!(j%) : dz! = z!(i%) - z!(j%)
      d2! = dx! * dx! + dy! * dy! + dz! * dz! + 0.01
      mag! = 0.001 / (d2! * SQR(d2!))
      vx!(i%) = vx!(i%) - dx! * m!(j%) * mag!
      vy!(i%) = vy!(i%) - dy! * m!(j%) * mag!
      vz!(i%) = vz!(i%) - dz! * m!(j%) * mag!
      vx!(j%) = vx!(j%) + dx! * m!(i%) * mag!
      vy!(j%) = vy!(j%) + dy! * m!(i%) * mag!
      vz!(j%) = vz!(j%) + dz! * m!(i%) * mag!
    NEXT j%
  NEXT i%
  FOR i% = 0 TO 4
    x!(i%) = x!(i%) + 0.001 * vx!(i%)
    y!(i%) = y!(i%) + 0.001 * vy!(i%)
    z!(i%) = z!(i%) + 0.001 * vz!(i%)
  NEXT i%
NEXT n%
FOR i% = 0 TO 4
  e! = e! + 0.5 * m!(i%) * (vx!(i%) * vx!(i%) + vy!(i%) * vy!(i%) + vz!(i%) * vz!(i%))
NEXT i%
r% = INT(e! * 1000000000)
PRINT "result"; r%
