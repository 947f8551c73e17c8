' Web server: the board answers each browser with a page that counts its visits, for a minute.
' Choose the NetwrenRP2350 board (Simulate > Hardware), type OPTION TCP SERVER PORT 80 in the command box once
' and tick WiFi Sim in Window > Modules; while the program serves, that window's Web Browser... shows the page.
' The page is a file on drive A:, and {visits} in it is replaced by the variable's value each time it is sent.
' Board: NetwrenRP2350 -- only the network boards have a radio
' Engines: core -- the host interpreter's network is the desktop program's WiFi Sim window, which a host run alone lacks
' Set-up: OPTION TCP SERVER PORT 80
' Undo: OPTION TCP SERVER PORT 0 -- port 0 starts no server
OPEN "page.html" FOR OUTPUT AS #1
PRINT #1, "<h1>Hello from the board</h1><p>Visit number {visits}</p>"
CLOSE #1
visits = 0
WEB TCP INTERRUPT Answer
PRINT "serving on "; KX.INFO(IP ADDRESS)
TIMER = 0
DO WHILE TIMER < 60000
  PAUSE 50
LOOP
PRINT "Sent"; visits; " page(s)"
KILL "page.html"
END

' A request may wait on any of the connections.
SUB Answer
  LOCAL request%(256), client
  FOR client = 1 TO KX.INFO(MAX CONNECTIONS)
    WEB TCP READ client, request%()
    IF request%(0) THEN
      visits = visits + 1
      WEB TRANSMIT PAGE client, "page.html"
    ENDIF
  NEXT client
END SUB
