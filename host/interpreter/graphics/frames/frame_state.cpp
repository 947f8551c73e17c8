/*
 * Keeps a text screen of packed cells in g_Frame and brings it to the display and the console by
 * drawing differences. Printing and line drawing change cells in the grid, an overlay or a panel's
 * virtual buffer; WriteFrameToDisplay then copies the virtual buffers into their windows, picks
 * the topmost cell for each position and compares it with what was last shown. The cursor is
 * painted over the picture and isn't part of that record, so it has to be hidden before a write.
 * Panels and overlays are looked up by id, and a panel may outlive its use, marked by inUse.
 */
#include "host/interpreter/graphics/frames/frame_state.h"

#include "common/text/encoding.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/text.h"

#include <algorithm>

namespace host {
namespace {

// Every RUN starts without a frame.
const RunReset kReset{CloseFrame, ResetTime::RunStart};

// The marker for a cell that hasn't been drawn is turned into 0, so it isn't decoded as a
// character with colours.
FrameCell ShownCell(int64_t column, int64_t row)
{
    const FrameCell cell = g_Frame.shown[row * g_Frame.cols + column];
    return cell == kNeverDrawn ? 0 : cell;
}

// False for every position while there is no grid, so callers can use it before a frame is made.
bool IsOnGrid(int64_t column, int64_t row)
{
    return !g_Frame.grid.empty() && column >= 0 && column < g_Frame.cols && row >= 0 && row < g_Frame.rows;
}

void CopyVirtualBuffers()
{
    for (auto& [id, panel] : g_Frame.panels) {
        if (!panel.inUse || !panel.HasVirtualBuffer())
            continue;
        // Passing true gives the window in the grid or overlay that the buffer is shown through,
        // not the buffer itself.
        const common::CellArea target = GetPanelCellBuffer(panel, true);
        for (int64_t i = 0; i < panel.Height(); ++i) {
            for (int64_t j = 0; j < panel.Width(); ++j) {
                // With scrollX 10 and a panel 20 wide, columns 10 to 29 are wanted; if the buffer
                // is 25 wide, the last five become blanks. There is no test for a lower bound, so
                // the scroll offsets must not be negative.
                const int64_t sx = panel.scrollX + j, sy = panel.scrollY + i;
                const bool inside = sx < panel.virtualWidth && sy < panel.virtualHeight;
                target.At(j, i) = inside ? panel.virtualCells[sy * panel.virtualWidth + sx] : panel.Blank();
            }
        }
    }
}

FrameCell ComposedCell(int64_t column, int64_t row)
{
    const FrameOverlay* top = nullptr;
    for (const FrameOverlay& overlay : g_Frame.overlays) {
        // The covering overlay with the highest showOrder wins, whatever its place in the vector.
        if (overlay.Covers(column, row) && (!top || overlay.showOrder > top->showOrder))
            top = &overlay;
    }
    // Overlays are opaque: even a space hides the grid. For an overlay at 10, 5 that is 20 wide,
    // screen position 12, 6 reads cell 1 * 20 + 2 = 22.
    if (top)
        return top->cells[(row - top->y) * top->width + column - top->x];
    return g_Frame.grid[row * g_Frame.cols + column];
}

} // namespace

// Width is the row stride of the buffer. Nothing is checked, so the caller must keep the position
// inside.
void PutFrameCell(FrameCell* buffer, int64_t width, int64_t column, int64_t row, int64_t character,
                  int64_t foreground, int64_t background)
{
    buffer[row * width + column] = common::MakeTextCell(character, foreground, background);
}

// When this is false the frame still works: cells and console rows are kept up to date and just
// the drawing is skipped.
bool CanDrawFrame()
{
    return g_DisplayState.Width > 0 && PictureOf(g_DisplayState.DrawTarget).Exists();
}

// Doesn't remove a cursor standing elsewhere, so hide it before moving it. The position is
// recorded even if nothing can be drawn; a position off the grid leaves the record as it was.
void ShowFrameCursor(int64_t column, int64_t row)
{
    if (!IsOnGrid(column, row))
        return;
    if (CanDrawFrame())
        DrawCharCellOnDisplay(common::CursorCell(ShownCell(column, row)), column, row);
    g_Frame.cursorCol = column;
    g_Frame.cursorRow = row;
    g_Frame.cursorShown = true;
}

void HideFrameCursor()
{
    if (!g_Frame.cursorShown || g_Frame.grid.empty())
        return;
    // Repaints the cell from the shown record, which the cursor never changed.
    if (IsOnGrid(g_Frame.cursorCol, g_Frame.cursorRow) && CanDrawFrame())
        DrawCharCellOnDisplay(ShownCell(g_Frame.cursorCol, g_Frame.cursorRow), g_Frame.cursorCol, g_Frame.cursorRow);
    g_Frame.cursorShown = false;
}

// Numbering starts again at 1. Overlays, grid and shown cells are left alone, and pointers to
// panels are dead after this.
void ClearFrames()
{
    g_Frame.panels.clear();
    g_Frame.highestPanelId = 0;
}

// Panels made for overlays point into the cells freed here, so they must not be used afterwards.
// The counter can restart because no older order is left to compare with.
void FreeOverlays()
{
    g_Frame.overlays.clear();
    g_Frame.showCounter = 0;
}

void CloseFrame()
{
    g_Frame = {};
}

// Also returns panels that are no longer in use, so callers test inUse themselves.
FramePanel* FindPanel(int64_t id)
{
    const auto found = g_Frame.panels.find(id);
    return found != g_Frame.panels.end() ? &found->second : nullptr;
}

// An existing record comes back unchanged, old fields included; callers that want a new panel
// assign all of it.
FramePanel& GetOrAddPanel(int64_t id)
{
    return g_Frame.panels.try_emplace(id, FramePanel{.id = id}).first->second;
}

// The pointer leads into a vector, so adding or erasing an overlay may invalidate it.
FrameOverlay* FindOverlay(int64_t id)
{
    const auto found = std::ranges::find(g_Frame.overlays, id, &FrameOverlay::id);
    return found != g_Frame.overlays.end() ? &*found : nullptr;
}

// Null means an error has been raised. Callers may parse on, but must not read the panel until a
// check has stopped on that error.
FramePanel* ScanActivePanelArg()
{
    const int64_t id = EvalIntInRange(1, g_Frame.highestPanelId);
    if (ErrorPending())
        return nullptr;
    FramePanel* panel = FindPanel(id);
    if (!Require(panel && panel->inUse, "Panel not active"))
        return nullptr;
    return panel;
}

// A virtual buffer comes first and starts at 0, 0; otherwise the area is the panel's window in its
// overlay or, failing that, in the grid. Callers that want the border or the window itself pass
// true.
common::CellArea GetPanelCellBuffer(FramePanel& panel, bool ignore_virtual)
{
    if (panel.HasVirtualBuffer() && !ignore_virtual)
        return {panel.virtualCells.data(), panel.virtualWidth, 0, 0, panel.virtualWidth, panel.virtualHeight};
    if (panel.overlayCells)
        return {panel.overlayCells, panel.overlayStride, panel.left, panel.top, panel.Width(), panel.Height()};
    return {g_Frame.grid.data(), g_Frame.cols, panel.left, panel.top, panel.Width(), panel.Height()};
}

common::CellArea GetPanelViewport(FramePanel& panel)
{
    return GetPanelCellBuffer(panel, false);
}

// Returns true when the position was off the grid and nothing was written, false when the cell was
// set.
bool PutGridCell(int64_t x, int64_t y, int64_t character, int64_t foreground, int64_t background)
{
    if (!IsOnGrid(x, y))
        return true;
    PutFrameCell(g_Frame.grid.data(), g_Frame.cols, x, y, character, foreground, background);
    return false;
}

// False means either "left out" or "error"; out is untouched in both cases, so a default set
// beforehand survives.
bool ScanOptionalIntArg(int64_t& out, int64_t low, int64_t high)
{
    if (AtStatementEnd() || PeekChar() == ',')
        return false;
    const int64_t value = EvalIntInRange(low, high);
    if (ErrorPending())
        return false;
    out = value;
    return true;
}

int64_t ColourIndex(int64_t colour)
{
    return common::PackRgb121(colour);
}

// Read at the time of the call, so a panel keeps the foreground that was current when it was made.
int64_t CurrentForegroundIndex()
{
    return ColourIndex(g_DisplayState.ForegroundColour);
}

bool WriteFrameToDisplay()
{
    FrameState& frame = g_Frame;
    // Has to come first, because the composing below reads the grid and overlays, not the virtual
    // buffers.
    CopyVirtualBuffers();
    const bool drawing = CanDrawFrame();
    bool changed = false;
    for (int64_t r = 0; r < frame.rows; ++r) {
        bool row_changed = false;
        for (int64_t c = 0; c < frame.cols; ++c) {
            const FrameCell cell = ComposedCell(c, r);
            FrameCell& shown = frame.shown[r * frame.cols + c];
            if (cell == shown)
                continue;
            // Recorded even when nothing can be drawn, since the console rows are built from this
            // record.
            shown = cell;
            row_changed = true;
            if (drawing)
                DrawCharCellOnDisplay(cell, c, r);
        }
        // Sent after the whole row has been compared, because both helpers read the shown cells of
        // the full row.
        if (row_changed)
            SetConsoleRow(static_cast<int>(r), GetTextScreenRow(r), GetTextScreenRowColours(r));
        changed |= row_changed;
    }
    if (drawing)
        g_DisplayState.RefreshNeeded = true;
    return changed;
}

bool GetPanelCursorOnGrid(int64_t id, int64_t& column, int64_t& row)
{
    const FramePanel* panel = FindPanel(id);
    if (!panel || !panel->inUse)
        return false;
    // With left 5, cursorX 12 and scrollX 10 the column is 7; in an overlay shown at x = 20 it
    // becomes 27 below. The outputs are set even if the answer turns out false for a hidden or
    // covered overlay, and may lie off the grid.
    column = panel->left + panel->cursorX - (panel->HasVirtualBuffer() ? panel->scrollX : 0);
    row = panel->top + panel->cursorY - (panel->HasVirtualBuffer() ? panel->scrollY : 0);
    const FrameOverlay* overlay = panel->overlayCells ? FindOverlay(id) : nullptr;
    if (!overlay)
        return true;
    if (!overlay->visible)
        return false;
    column += overlay->x;
    row += overlay->y;
    for (const FrameOverlay& other : g_Frame.overlays) {
        if (&other != overlay && other.showOrder > overlay->showOrder && other.Covers(column, row))
            return false;
    }
    return true;
}

std::string GetTextScreenRow(int64_t row)
{
    std::u16string text;
    for (int64_t column = 0; column < g_Frame.cols; ++column) {
        const uint8_t code = common::CellCharacter(ShownCell(column, row));
        // Control codes become spaces, so the row has exactly one character per column and lines
        // up with its colours.
        text += code < ' ' ? u' ' : common::Cp437Character(code);
    }
    return common::ToUtf8(text);
}

std::vector<ConsoleCellColours> GetTextScreenRowColours(int64_t row)
{
    std::vector<ConsoleCellColours> colours;
    colours.reserve(static_cast<size_t>(g_Frame.cols));
    for (int64_t column = 0; column < g_Frame.cols; ++column) {
        const FrameCell cell = ShownCell(column, row);
        // Foreground starts at bit 8 and background at bit 12: cell 0x1F41 gives 0x1F and 0x1. The
        // first still carries the background above it, so the palette lookup has to go by the low
        // four bits.
        colours.push_back({Rgb121PaletteColour(cell >> 8), Rgb121PaletteColour(cell >> 12)});
    }
    return colours;
}

} // namespace host
