5 REM Line-numbered subroutines, each far from its callers, chosen by ON GOSUB inside nested loops.
20 S% = 0
30 FOR I% = 1 TO 3000
40 FOR J% = 1 TO 1000
50 K% = (I% + J%) AND 7
60 ON K% + 1 GOSUB 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700
70 NEXT J%
80 NEXT I%
90 PRINT "result"; S%
95 END
1000 S% = S% + 1 : RETURN
1100 S% = S% + 2 : RETURN
1200 S% = S% + 3 : RETURN
1300 S% = S% + 7 : RETURN
1400 S% = S% * 3 MOD 10007 : RETURN
1500 S% = S% + J% : RETURN
1600 S% = S% + I% : RETURN
1700 S% = (S% + K%) MOD 65536 : RETURN
