// Drawing the editor: the text window, the separator, the key bar with the status at its right, messages and
// one-line prompts. Everything goes to the terminal as VT100 sequences and, with the display as console, to the
// display as well.
#pragma once

namespace fw {

// Terminal output, which a display-only redraw switches off.
void EdTerminalPrint(const char* text);
void EdTerminalPutc(char c);

void SCursor(int column, int row);
void PositionCursor(const char* p);
void printLine(int n);
void printScreen();
void Scroll();
void ScrollDown();

enum class KeyBar : int { Edit = 1, Mark = 2 };
void PrintFunctKeys(KeyBar kind);
const char* pickFunctKeyString(KeyBar kind, int room);
int editor_status_string(char* buffer);
void PrintStatus();

// Shows a message in the bottom row until the next key.
void editDisplayMsg(const char* text);

// Reads a line in the bottom row. The answer is text, or a single key code when F3, SHIFT-F3 or ESC ended it.
extern char EdInput[256];
void GetInputString(const char* prompt);
bool InputIsKey(int key);

// The display half of the drawing; each does nothing unless the display is the console.
void VA470Cursor(int x, int y);
void VA470PutS(const char* text, int foreground, int background);
void DisplayPutS(const char* text);
enum class DisplayOp : int {
    Clear = 1,
    MarkReverse = 3,    // toggles reverse video for mark mode
    ClearRowEnd = 4,    // from the text position to the end of its row
    ClearToBottom = 5,  // that, and every row below it
    KeyRow = 7,         // prepares the key bar's row and its separator line
};
void VA470Display(DisplayOp operation);

// Draws one character at the text position in the display's current colours, clipped at its right edge.
void EdDisplayChar(char c);

// The same for a character of mark mode, inside the range when `marked`; the tiled video screen only recolours it.
void EdDisplayMarkedChar(char c, bool marked);

// The display's part of entering and leaving the editor.
void EdEnterDisplay();
void EdLeaveDisplay();

// The display row that carries the key bar, in pixels.
int EdKeyRowY();

} // namespace fw
