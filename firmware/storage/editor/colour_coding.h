// The editor's syntax colours: a state machine fed one character at a time, and the state of each line's start.
// Nothing here does anything while OPTION COLOURCODE is off.
#pragma once

namespace fw {

enum EdColour : int {
    kEdText = 0xFFFFFF,    // ordinary text, names and operators
    kEdKeyword = 0x00FFFF, // commands, functions and the second words of GUI and OPTION
    kEdNumber = 0x00FF00,
    kEdString = 0xFF00FF,
    kEdComment = 0xFFFF00,
};

// The terminal sequence that selects a colour.
const char* TerminalColour(int colour);

// Where a line starts in the colouring.
enum class LineState : int {
    Ordinary = 0,
    BlockComment = 1,    // inside "/*" ... "*/"
    BlockCommentEnd = 2, // starts with "*/": still a comment, the next line is ordinary
    InString = 3,        // continues a string of the line before
    InComment = 4,       // continues a comment of the line before
};

extern int multilinecomment; // 0 none, 1 inside "/*", 2 "*/" seen and waiting for its '/'

// The colour that the last character passed through the machine has. It is also `gui_fcolour` while drawing.
extern int EdCurrentColour;

bool ColourCoding();

// Forgets the state within a line; white unless a block comment is open.
void ResetColour(bool emit);
void ColourStartString(bool emit);
void ColourStartComment(bool emit);
// Colours the character at `p`, which lies in the edit buffer.
void SetColour(const char* p, bool emit);

// The start of line `n` and the colouring state at it.
char* findLine(int n, LineState* state);

// Replays the line of `p` up to it, then sends the resulting colour.
void restoreColourFromLineStart(const char* p);

// Whether `text` starts with the keyword `name`, ignoring case: a name ending in '(' or '$' matches at once, any
// other only when no name character follows.
bool EditCompStr(const char* text, const char* name);

} // namespace fw
