10 REM A random walk in line-numbered subroutines, each called straight from a tight loop.
20 S% = 12345 : P% = 0 : H% = 0 : L% = 0
30 FOR I% = 1 TO 2000000
40 GOSUB 100
50 NEXT I%
60 PRINT "result"; H% * 1000 + L% + P%
70 END
100 S% = (S% * 1103 + 12345) MOD 65536
110 IF S% < 32768 THEN P% = P% + 1 ELSE P% = P% - 1
120 IF P% > H% THEN GOSUB 200
130 IF P% < L% THEN L% = P%
140 RETURN
200 H% = P%
210 RETURN
