// The text screen of FRAME on the host interpreter: a grid of character cells in the display's font, panels with
// their own cursors and colours, optional virtual buffers, and overlays that pop up above the grid. Statements change
// the cells in memory; WriteFrameToDisplay draws what changed and mirrors the changed rows into the console.
// GUI thread only.
#pragma once

#include "common/text/text_cells.h"
#include "host/interpreter/core/value.h"
#include "host/interpreter/frontend.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using FrameCell = common::TextCell;

// The cell value of `shown` where nothing has been drawn.
inline constexpr FrameCell kNeverDrawn = 0xFFFF;

struct FramePanel {
    int64_t id = 0;
    int64_t left = 0, top = 0, right = 0, bottom = 0; // in its target: the grid, or its overlay's cells
    int64_t cursorX = 0, cursorY = 0;                 // relative to the viewport
    int64_t inUse = 0;
    FrameCell* overlayCells = nullptr; // borrowed from its overlay; null for a panel on the grid
    int64_t overlayStride = 0;
    int64_t fg = 0, bg = 0;
    std::vector<FrameCell> virtualCells; // empty when the panel has no virtual buffer
    int64_t virtualWidth = 0, virtualHeight = 0;
    int64_t scrollX = 0, scrollY = 0;

    bool HasVirtualBuffer() const { return !virtualCells.empty(); }
    int64_t Width() const { return right - left + 1; }
    int64_t Height() const { return bottom - top + 1; }
    FrameCell Blank() const { return common::MakeTextCell(' ', fg, bg); }
};

struct FrameOverlay {
    int64_t id = 0;
    int64_t width = 0, height = 0;
    int64_t x = 0, y = 0; // the grid cell of its top-left corner while shown
    int64_t visible = 0;
    int64_t showOrder = 0;        // showCounter at its last SHOW; the highest lies on top
    std::vector<FrameCell> cells; // its buffer never moves while the overlay lives

    bool Covers(int64_t column, int64_t row) const
    {
        return visible && column >= x && column < x + width && row >= y && row < y + height;
    }
};

struct FrameState {
    bool created = false;
    int64_t cols = 0, rows = 0;
    std::vector<FrameCell> grid;
    std::vector<FrameCell> shown; // what the display shows; kNeverDrawn where it shows nothing of the frame
    std::map<int64_t, FramePanel> panels;
    std::vector<FrameOverlay> overlays; // in creation order
    int64_t highestPanelId = 0;
    int64_t showCounter = 0;
    int64_t activePanel = 0; // the panel whose cursor blinks while the program polls FRAME(INKEY)
    bool cursorEnabled = false;
    bool cursorShown = false;
    int64_t cursorCol = -1, cursorRow = -1;
    int64_t blinkTime = 0; // milliseconds
    bool blinkOn = false;
};

inline FrameState g_Frame;

// ---- Cells and the cursor

// No bounds check: the position lies inside the buffer.
void PutFrameCell(FrameCell* buffer, int64_t width, int64_t column, int64_t row, int64_t character,
                  int64_t foreground, int64_t background);

// The inverse cell at a grid position; nothing outside the grid. The buffers do not change.
void ShowFrameCursor(int64_t column, int64_t row);
void HideFrameCursor();

// Empties the panel map, with the panels' virtual buffers.
void ClearFrames();
// Deletes every overlay.
void FreeOverlays();
// Back to no frame. The display and the console keep what they show.
void CloseFrame();

// A display is configured and its drawing target exists.
bool CanDrawFrame();

// ---- Panels

FramePanel* FindPanel(int64_t id);
FramePanel& GetOrAddPanel(int64_t id);
FrameOverlay* FindOverlay(int64_t id);

// An id of 1 to highestPanelId, of a panel in use; else "Panel not active" and null.
FramePanel* ScanActivePanelArg();

// The buffer that a panel's cells are in: its virtual buffer unless that is to be ignored or there is none, else its
// overlay's cells, else the grid; with the panel's rectangle in it (all of a virtual buffer).
common::CellArea GetPanelCellBuffer(FramePanel& panel, bool ignore_virtual);
// What PRINT and INPUT write into.
common::CellArea GetPanelViewport(FramePanel& panel);

// Text into the panel at its cursor, as FRAME PRINT and the prompt of FRAME INPUT write it.
void PrintToPanel(FramePanel& panel, std::u16string_view text, int64_t colour_index, common::PrintMode mode);

// Writes into the grid only inside it; true when the position was outside.
bool PutGridCell(int64_t x, int64_t y, int64_t character, int64_t foreground, int64_t background);

// After a comma: an integer in the range, unless the statement ends or another comma follows. True when given.
bool ScanOptionalIntArg(int64_t& out, int64_t low, int64_t high);

// The reduction of a 24-bit colour to its palette code.
int64_t ColourIndex(int64_t colour);
int64_t CurrentForegroundIndex();

// Composes, draws the cells that changed and mirrors the changed rows to the console. True when any cell changed.
bool WriteFrameToDisplay();

// The grid cell under a panel's cursor; false when it cannot be seen there.
bool GetPanelCursorOnGrid(int64_t id, int64_t& column, int64_t& row);

// A row of the shown screen as text: control codes as spaces and the codes from 128 as code page 437.
std::string GetTextScreenRow(int64_t row);
// The colours of its cells, as the display shows them.
std::vector<ConsoleCellColours> GetTextScreenRowColours(int64_t row);

// The lines of a box into the grid, and a panel for each of its cells, numbered on from highestPanelId.
void DrawFrameBox(int64_t x, int64_t y, int64_t w, int64_t h, int64_t cols, int64_t rows, int64_t colour_index,
                  bool double_lines);

// ---- The forms of FRAME that live in other files

void FrameBox();
void FrameTitle();
void FrameHline();
void FrameOverlayForm();
void FrameShow();
void FrameHide();
void FrameDestroy();
void FramePrint();
void FrameInput();
void FrameInkey(InterpValue& result);

// FRAME( ) from behind the word, on a board that has it.
void EvaluateFrameFunction(InterpValue& result);

} // namespace host
