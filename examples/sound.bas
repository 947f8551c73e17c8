' Sound: a scale on the two audio pins, then a chord of three sound channels.
' Listen on the PC's speakers; KX.INFO(SOUND) says what the audio output is doing. Type
' OPTION AUDIO GP0, GP1 in the command box once first: it tells the board where its speaker is wired.
' Set-up: OPTION AUDIO GP0, GP1
' Undo: OPTION AUDIO DISABLE -- the board keeps GP0 and GP1 for its speaker until then, so gps.bas and camera.bas
' can't use them
DATA 0, 2, 4, 5, 7, 9, 11, 12
FOR note = 1 TO 8
  READ steps
  tone = 440 * 2 ^ (steps / 12)
  PLAY TONE tone, tone, 150
  PRINT "Tone"; note; ":"; INT(tone); " Hz"
  PAUSE 160
NEXT note
PLAY SOUND 1, B, S, 262, 15
PLAY SOUND 2, B, S, 330, 15
PLAY SOUND 3, B, S, 392, 15
PRINT "Chord: "; KX.INFO(SOUND)
PAUSE 500
PLAY STOP
PRINT "After PLAY STOP: "; KX.INFO(SOUND)
