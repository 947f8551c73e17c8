' Hello: the first lines that every board answers.
' Text, numbers and a little arithmetic, printed to the console.
name$ = "Quillon"
PRINT "Hello from "; name$; "!"
PRINT "2 to the power 10 is"; 2 ^ 10
PRINT "Pi to six places is "; STR$(PI, 1, 6)
PRINT UCASE$("shout"), LCASE$("WHISPER"), LEN(name$)
