10 REM Line-numbered subroutines called from a counted loop, one of them nested.
20 S% = 0 : N% = 0
30 FOR K% = 1 TO 2400000
40 N% = K% AND 3
50 GOSUB 1000
60 IF N% = 0 THEN GOSUB 2000
70 NEXT K%
80 PRINT "result"; S%
90 END
1000 S% = (S% + N% * 7 + K% MOD 11) MOD 65521
1010 RETURN
2000 S% = (S% * 3 + 1) MOD 65521
2010 GOSUB 3000
2020 RETURN
3000 IF S% > 30000 THEN S% = S% - 30000
3010 RETURN
