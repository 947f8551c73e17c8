' A loop of 120 statements, IFs and assignments over eight registers: more places than a small chip keeps.
DIM a%, b%, c%, d%, e%, f%, g%, h%, i%
a% = 3 : b% = 4 : c% = 5 : d% = 6 : e% = 7 : f% = 8 : g% = 9 : h% = 10
FOR i% = 1 TO 100000
  h% = (h% * 7 + e% + i%) MOD 30011
  IF b% > a% THEN d% = d% + 5 ELSE d% = d% \ 2
  IF (g% + i%) MOD 3 = 0 THEN
    b% = b% + f%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
  h% = (h% * 9 + g% + i%) MOD 30011
  IF f% > a% THEN d% = d% + 9 ELSE d% = d% \ 2
  IF (h% + i%) MOD 5 = 0 THEN
    e% = e% + d%
  ELSE
    e% = (e% + 1) MOD 30011
  ENDIF
  a% = (a% * 3 + g% + i%) MOD 30011
  IF e% > a% THEN f% = f% + 3 ELSE f% = f% \ 2
  IF (h% + i%) MOD 3 = 0 THEN
    c% = c% + b%
  ELSE
    c% = (c% + 1) MOD 30011
  ENDIF
  e% = (e% * 7 + g% + i%) MOD 30011
  IF a% > d% THEN h% = h% + 7 ELSE h% = h% \ 2
  IF (a% + i%) MOD 9 = 0 THEN
    f% = f% + g%
  ELSE
    f% = (f% + 1) MOD 30011
  ENDIF
  e% = (e% * 7 + h% + i%) MOD 30011
  IF g% > f% THEN c% = c% + 9 ELSE c% = c% \ 2
  IF (f% + i%) MOD 9 = 0 THEN
    g% = g% + a%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  c% = (c% * 5 + a% + i%) MOD 30011
  IF f% > h% THEN g% = g% + 5 ELSE g% = g% \ 2
  IF (c% + i%) MOD 7 = 0 THEN
    h% = h% + d%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  e% = (e% * 3 + a% + i%) MOD 30011
  IF c% > f% THEN h% = h% + 5 ELSE h% = h% \ 2
  IF (c% + i%) MOD 9 = 0 THEN
    f% = f% + b%
  ELSE
    f% = (f% + 1) MOD 30011
  ENDIF
  h% = (h% * 5 + c% + i%) MOD 30011
  IF g% > c% THEN b% = b% + 7 ELSE b% = b% \ 2
  IF (a% + i%) MOD 7 = 0 THEN
    c% = c% + f%
  ELSE
    c% = (c% + 1) MOD 30011
  ENDIF
  h% = (h% * 3 + c% + i%) MOD 30011
  IF c% > g% THEN h% = h% + 3 ELSE h% = h% \ 2
  IF (a% + i%) MOD 5 = 0 THEN
    b% = b% + f%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
  c% = (c% * 3 + d% + i%) MOD 30011
  IF c% > e% THEN f% = f% + 9 ELSE f% = f% \ 2
  IF (a% + i%) MOD 7 = 0 THEN
    b% = b% + d%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
  d% = (d% * 7 + b% + i%) MOD 30011
  IF e% > b% THEN c% = c% + 3 ELSE c% = c% \ 2
  IF (g% + i%) MOD 5 = 0 THEN
    h% = h% + b%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  e% = (e% * 7 + d% + i%) MOD 30011
  IF b% > c% THEN h% = h% + 9 ELSE h% = h% \ 2
  IF (a% + i%) MOD 5 = 0 THEN
    d% = d% + c%
  ELSE
    d% = (d% + 1) MOD 30011
  ENDIF
  g% = (g% * 7 + f% + i%) MOD 30011
  IF b% > f% THEN c% = c% + 7 ELSE c% = c% \ 2
  IF (g% + i%) MOD 7 = 0 THEN
    h% = h% + a%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  a% = (a% * 9 + c% + i%) MOD 30011
  IF b% > c% THEN g% = g% + 7 ELSE g% = g% \ 2
  IF (g% + i%) MOD 9 = 0 THEN
    b% = b% + h%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
  e% = (e% * 9 + a% + i%) MOD 30011
  IF e% > f% THEN d% = d% + 5 ELSE d% = d% \ 2
  IF (a% + i%) MOD 3 = 0 THEN
    e% = e% + b%
  ELSE
    e% = (e% + 1) MOD 30011
  ENDIF
  c% = (c% * 3 + f% + i%) MOD 30011
  IF g% > c% THEN d% = d% + 3 ELSE d% = d% \ 2
  IF (h% + i%) MOD 7 = 0 THEN
    c% = c% + a%
  ELSE
    c% = (c% + 1) MOD 30011
  ENDIF
  b% = (b% * 7 + f% + i%) MOD 30011
  IF a% > g% THEN f% = f% + 3 ELSE f% = f% \ 2
  IF (f% + i%) MOD 7 = 0 THEN
    g% = g% + b%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  c% = (c% * 7 + d% + i%) MOD 30011
  IF b% > c% THEN g% = g% + 7 ELSE g% = g% \ 2
  IF (a% + i%) MOD 5 = 0 THEN
    b% = b% + f%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
  e% = (e% * 5 + f% + i%) MOD 30011
  IF c% > a% THEN h% = h% + 3 ELSE h% = h% \ 2
  IF (d% + i%) MOD 9 = 0 THEN
    h% = h% + c%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  e% = (e% * 5 + b% + i%) MOD 30011
  IF g% > h% THEN f% = f% + 5 ELSE f% = f% \ 2
  IF (c% + i%) MOD 9 = 0 THEN
    g% = g% + h%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  f% = (f% * 9 + g% + i%) MOD 30011
  IF g% > e% THEN c% = c% + 3 ELSE c% = c% \ 2
  IF (a% + i%) MOD 7 = 0 THEN
    h% = h% + c%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  b% = (b% * 9 + h% + i%) MOD 30011
  IF f% > b% THEN a% = a% + 3 ELSE a% = a% \ 2
  IF (a% + i%) MOD 5 = 0 THEN
    d% = d% + e%
  ELSE
    d% = (d% + 1) MOD 30011
  ENDIF
  f% = (f% * 3 + g% + i%) MOD 30011
  IF d% > h% THEN f% = f% + 5 ELSE f% = f% \ 2
  IF (h% + i%) MOD 3 = 0 THEN
    a% = a% + b%
  ELSE
    a% = (a% + 1) MOD 30011
  ENDIF
  c% = (c% * 5 + h% + i%) MOD 30011
  IF c% > e% THEN g% = g% + 7 ELSE g% = g% \ 2
  IF (e% + i%) MOD 3 = 0 THEN
    g% = g% + f%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  c% = (c% * 5 + h% + i%) MOD 30011
  IF c% > g% THEN e% = e% + 7 ELSE e% = e% \ 2
  IF (g% + i%) MOD 5 = 0 THEN
    h% = h% + e%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  d% = (d% * 9 + e% + i%) MOD 30011
  IF e% > f% THEN b% = b% + 7 ELSE b% = b% \ 2
  IF (b% + i%) MOD 7 = 0 THEN
    a% = a% + c%
  ELSE
    a% = (a% + 1) MOD 30011
  ENDIF
  g% = (g% * 9 + h% + i%) MOD 30011
  IF d% > f% THEN h% = h% + 5 ELSE h% = h% \ 2
  IF (g% + i%) MOD 9 = 0 THEN
    h% = h% + e%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  d% = (d% * 9 + g% + i%) MOD 30011
  IF g% > f% THEN c% = c% + 5 ELSE c% = c% \ 2
  IF (c% + i%) MOD 3 = 0 THEN
    g% = g% + a%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  g% = (g% * 9 + d% + i%) MOD 30011
  IF c% > h% THEN a% = a% + 5 ELSE a% = a% \ 2
  IF (d% + i%) MOD 9 = 0 THEN
    c% = c% + a%
  ELSE
    c% = (c% + 1) MOD 30011
  ENDIF
  h% = (h% * 7 + g% + i%) MOD 30011
  IF f% > c% THEN h% = h% + 5 ELSE h% = h% \ 2
  IF (f% + i%) MOD 7 = 0 THEN
    d% = d% + e%
  ELSE
    d% = (d% + 1) MOD 30011
  ENDIF
  h% = (h% * 3 + a% + i%) MOD 30011
  IF d% > f% THEN c% = c% + 7 ELSE c% = c% \ 2
  IF (c% + i%) MOD 9 = 0 THEN
    g% = g% + e%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  d% = (d% * 9 + a% + i%) MOD 30011
  IF g% > e% THEN a% = a% + 5 ELSE a% = a% \ 2
  IF (a% + i%) MOD 5 = 0 THEN
    g% = g% + f%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  c% = (c% * 7 + e% + i%) MOD 30011
  IF b% > c% THEN d% = d% + 9 ELSE d% = d% \ 2
  IF (h% + i%) MOD 5 = 0 THEN
    d% = d% + e%
  ELSE
    d% = (d% + 1) MOD 30011
  ENDIF
  h% = (h% * 9 + e% + i%) MOD 30011
  IF e% > c% THEN a% = a% + 3 ELSE a% = a% \ 2
  IF (a% + i%) MOD 3 = 0 THEN
    h% = h% + c%
  ELSE
    h% = (h% + 1) MOD 30011
  ENDIF
  a% = (a% * 5 + f% + i%) MOD 30011
  IF b% > c% THEN a% = a% + 7 ELSE a% = a% \ 2
  IF (c% + i%) MOD 7 = 0 THEN
    d% = d% + h%
  ELSE
    d% = (d% + 1) MOD 30011
  ENDIF
  h% = (h% * 7 + g% + i%) MOD 30011
  IF b% > c% THEN h% = h% + 7 ELSE h% = h% \ 2
  IF (f% + i%) MOD 7 = 0 THEN
    a% = a% + c%
  ELSE
    a% = (a% + 1) MOD 30011
  ENDIF
  h% = (h% * 9 + b% + i%) MOD 30011
  IF a% > b% THEN d% = d% + 7 ELSE d% = d% \ 2
  IF (d% + i%) MOD 9 = 0 THEN
    a% = a% + f%
  ELSE
    a% = (a% + 1) MOD 30011
  ENDIF
  g% = (g% * 3 + e% + i%) MOD 30011
  IF f% > d% THEN g% = g% + 9 ELSE g% = g% \ 2
  IF (c% + i%) MOD 5 = 0 THEN
    g% = g% + b%
  ELSE
    g% = (g% + 1) MOD 30011
  ENDIF
  h% = (h% * 9 + f% + i%) MOD 30011
  IF h% > c% THEN a% = a% + 5 ELSE a% = a% \ 2
  IF (f% + i%) MOD 5 = 0 THEN
    e% = e% + d%
  ELSE
    e% = (e% + 1) MOD 30011
  ENDIF
  e% = (e% * 3 + h% + i%) MOD 30011
  IF a% > g% THEN h% = h% + 3 ELSE h% = h% \ 2
  IF (f% + i%) MOD 5 = 0 THEN
    b% = b% + g%
  ELSE
    b% = (b% + 1) MOD 30011
  ENDIF
NEXT i%
PRINT "result"; a% + b% + c% + d% + e% + f% + g% + h%
