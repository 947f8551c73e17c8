5 REM A GOTO loop of untyped variables that calls a line-numbered subroutine.
10 S = 0 : I = 0
20 I = I + 1
30 IF I > 1000000 THEN 90
40 GOSUB 100
50 GOTO 20
90 PRINT "result"; S : END
100 S = S + I MOD 7
110 IF S > 10000 THEN S = S - 10000
120 RETURN
