// FRAME BOX, TITLE and HLINE, which draw lines into the grid, and the overlays: OVERLAY, SHOW, HIDE and DESTROY.

#include "host/devices/models/display/display.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/graphics/frames/frame_state.h"

#include <algorithm>

namespace host {
namespace {

// The top of the 24-bit RGB range. Colours are scanned in this form and become cell colours
// through ColourIndex.
constexpr int64_t kLargestColour = 0xFFFFFF;

// ", DOUBLE" where it stands; any other word is left for the end of the statement.
bool ScanDoubleWord()
{
    return AcceptText(",") && AcceptKeyword("DOUBLE");
}

// [, colour [, DOUBLE]]
bool ScanColourAndDouble(int64_t& colour)
{
    // The colour keeps the caller's default when it is left out: for ", , DOUBLE"
    // ScanOptionalIntArg stops at the second comma without reading, and ScanDoubleWord then
    // returns true.
    if (!AcceptText(","))
        return false;
    ScanOptionalIntArg(colour, 0, kLargestColour);
    return ScanDoubleWord();
}

// Looks at the border corner, one cell up and to the left of the panel's first cell. For an
// overlay's panel, which starts at 1, 1, that is cells[0]. The area must start at 1 or more both
// ways, and must be the grid or overlay that holds the border, not a virtual buffer.
bool IsDoubleBox(const common::CellArea& target)
{
    return common::IsDoubleCorner(target.cells[(target.y0 - 1) * target.stride + target.x0 - 1]);
}

// Column and row count from the corner of the whole target, not of the panel, which is how titles
// and dividers reach the border cells around it. There is no bounds check here.
void PutTargetCell(const common::CellArea& target, int64_t column, int64_t row, int64_t character, int64_t fg,
                   int64_t bg)
{
    PutFrameCell(target.cells, target.stride, column, row, character, fg, bg);
}

// An id of 1 to highestPanelId that names an overlay; else "Not an overlay panel" and null.
FrameOverlay* ScanOverlayArg()
{
    // Null comes back together with a raised error, so callers may go on to ExpectStatementEnd and
    // leave there before they use the pointer.
    const int64_t id = EvalIntInRange(1, g_Frame.highestPanelId);
    if (ErrorPending())
        return nullptr;
    FrameOverlay* overlay = FindOverlay(id);
    RaiseUnless(overlay != nullptr, "Not an overlay panel");
    return overlay;
}

} // namespace

// Here w and h are distances between the outer lines, so the box covers w + 1 by h + 1 cells.
// Neighbouring panels share a line: with x = 0 and a line at offset 10, the panel to its left ends
// at column 9 and the one to its right starts at 11.
void DrawFrameBox(int64_t x, int64_t y, int64_t w, int64_t h, int64_t cols, int64_t rows, int64_t colour_index,
                  bool double_lines)
{
    common::DrawBoxLines(
        [colour_index](int64_t column, int64_t row, int ch) { PutGridCell(column, row, ch, colour_index, 0); }, x, y,
        w, h, cols, rows, double_lines);
    for (int64_t m = 0; m < rows; ++m) {
        for (int64_t n = 0; n < cols; ++n) {
            // Ids run on from the highest in use, row by row: a 2 by 2 box on a fresh frame gives
            // 1 and 2 on top, 3 and 4 below. After an overlay with id 10 the next panel is 11.
            const int64_t id = ++g_Frame.highestPanelId;
            FramePanel& panel = GetOrAddPanel(id);
            // Assigning a whole panel puts the fields that aren't named back to their defaults.
            // Its text colour is the current foreground, not the colour of the box lines.
            panel = {.id = id,
                     .left = x + common::BoxLineOffset(w, cols, n) + 1,
                     .top = y + common::BoxLineOffset(h, rows, m) + 1,
                     .right = x + common::BoxLineOffset(w, cols, n + 1) - 1,
                     .bottom = y + common::BoxLineOffset(h, rows, m + 1) - 1,
                     .inUse = 1,
                     .fg = CurrentForegroundIndex()};
        }
    }
}

// BOX x, y, w, h [, cols, rows [, fc [, DOUBLE]]]
void FrameBox()
{
    constexpr std::string_view kUsage = "Use FRAME BOX x, y, w, h [, cols, rows [, fc [, DOUBLE]]]";
    const FrameState& frame = g_Frame;
    const int64_t x = EvalIntInRange(0, frame.cols - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, frame.rows - 1);
    ReadComma(kUsage);
    // The far line stands at x + w and has to be on the grid: with 80 columns and x = 10, w may be
    // at most 69, which puts it in column 79.
    const int64_t w = EvalIntInRange(2, frame.cols - x - 1);
    ReadComma(kUsage);
    const int64_t h = EvalIntInRange(2, frame.rows - y - 1);
    int64_t cols = 1, rows = 1, fc = g_DisplayState.ForegroundColour;
    bool double_lines = false;
    if (AcceptText(",")) {
        ScanOptionalIntArg(cols, 1, frame.cols);
        if (AcceptText(",")) {
            ScanOptionalIntArg(rows, 1, frame.rows);
            double_lines = ScanColourAndDouble(fc);
        }
    }
    // Two columns of width per panel are one for a line and one for content: three panels across
    // need w >= 6, and at 6 each is one cell wide.
    if (!ExpectStatementEnd() || !Require(w >= 2 * cols, "Box too narrow") || !Require(h >= 2 * rows, "Box too short"))
        return;

    DrawFrameBox(x, y, w, h, cols, rows, ColourIndex(fc), double_lines);
}

// TITLE panel, text$ [, colour]
void FrameTitle()
{
    FramePanel* panel = ScanActivePanelArg();
    ReadComma("Use FRAME TITLE panel, text$ [, colour]");
    const std::u16string text = EvalString();
    // -1 marks a colour that wasn't given, since 0 is a valid colour (black).
    int64_t colour = -1;
    if (AcceptText(","))
        ScanOptionalIntArg(colour, 0, kLargestColour);
    // The panel is null after a failed scan, so the end of the statement has to be tested before
    // the panel is read. A panel that starts in row or column 0 has no border before it, and the
    // statement then does nothing.
    if (!ExpectStatementEnd() || panel->top < 1 || panel->left < 1)
        return;
    // The title goes into the border, which is in the grid or the overlay, so a virtual buffer is
    // passed over.
    const common::CellArea target = GetPanelCellBuffer(*panel, true);
    const int64_t fg = colour >= 0 ? ColourIndex(colour) : panel->fg;
    const int64_t row = panel->top - 1;
    // The length to draw comes from the placement, not from the text, and must not exceed the
    // text's size because the loop indexes text with it. With start 5 and length 4, the text fills
    // columns 5 to 8 and the caps go to 4 and 9.
    const common::TitlePlace place =
        common::PlaceTitle(panel->left, panel->right, static_cast<int64_t>(text.size()), IsDoubleBox(target));
    if (place.left_cap)
        PutTargetCell(target, place.start - 1, row, place.left_character, fg, panel->bg);
    for (int64_t i = 0; i < place.length; ++i)
        PutTargetCell(target, place.start + i, row, text[i], fg, panel->bg);
    if (place.right_cap)
        PutTargetCell(target, place.start + place.length, row, place.right_character, fg, panel->bg);
}

// HLINE panel, row [, colour [, DOUBLE]]
void FrameHline()
{
    FramePanel* panel = ScanActivePanelArg();
    ReadComma("Use FRAME HLINE panel, row [, colour [, DOUBLE]]");
    // Rows count from the panel's top: top 1 and bottom 8 allow 0 to 7. The null test lets parsing
    // go on after a failed panel argument.
    const int64_t row = EvalIntInRange(0, panel ? panel->bottom - panel->top : 0);
    int64_t colour = g_DisplayState.ForegroundColour;
    const bool double_line = ScanColourAndDouble(colour);
    if (!ExpectStatementEnd() || panel->top < 1 || panel->left < 1)
        return;
    const common::CellArea target = GetPanelCellBuffer(*panel, true);
    const int64_t fg = ColourIndex(colour), y = panel->top + row;
    // The end pieces depend on both the divider and the side borders, so that a single line can
    // join a double box and the other way round.
    const common::LineEnds ends = common::DividerEnds(double_line, IsDoubleBox(target));
    PutTargetCell(target, panel->left - 1, y, ends.left, fg, panel->bg);
    for (int64_t column = panel->left; column <= panel->right; ++column)
        PutTargetCell(target, column, y, common::LinesOf(double_line).horizontal, fg, panel->bg);
    // A panel that reaches its target's last column has no border to the right.
    if (panel->right + 1 < target.stride)
        PutTargetCell(target, panel->right + 1, y, ends.right, fg, panel->bg);
}

// OVERLAY id, w, h [, colour [, DOUBLE]]
void FrameOverlayForm()
{
    constexpr std::string_view kUsage = "Use FRAME OVERLAY id, w, h [, colour [, DOUBLE]]";
    const FrameState& frame = g_Frame;
    const int64_t id = EvalIntInRange(1, frame.cols * frame.rows);
    ReadComma(kUsage);
    // Three is the least that leaves one cell inside the two borders.
    const int64_t w = EvalIntInRange(3, frame.cols);
    ReadComma(kUsage);
    const int64_t h = EvalIntInRange(3, frame.rows);
    int64_t colour = g_DisplayState.ForegroundColour;
    const bool double_lines = ScanColourAndDouble(colour);
    if (!ExpectStatementEnd())
        return;
    // A destroyed overlay leaves its panel record behind with inUse at 0, so its id may be taken
    // again.
    const FramePanel* existing = FindPanel(id);
    if (!Require(!existing || !existing->inUse, "Panel ID already in use") ||
        !Require(!FindOverlay(id), "Overlay already exists"))
        return;

    // The overlay must be in the vector before its cells are pointed to by the panel below. Moving
    // a std::vector keeps its storage, so the panel's pointer survives when overlays shift, but
    // resizing overlay.cells would leave it dangling.
    FrameOverlay& overlay = g_Frame.overlays.emplace_back(
        FrameOverlay{.id = id, .width = w, .height = h, .cells = std::vector<FrameCell>(w * h, 0)});
    const int64_t fg = ColourIndex(colour);
    // The box takes distances between lines, hence w - 1: an overlay 10 wide has borders in
    // columns 0 and 9 and an inside of 1 to 8.
    common::DrawBoxLines(
        [&](int64_t column, int64_t row, int ch) { PutFrameCell(overlay.cells.data(), w, column, row, ch, fg, 0); },
        0, 0, w - 1, h - 1, 1, 1, double_lines);
    for (int64_t row = 1; row < h - 1; ++row)
        std::fill_n(&overlay.cells[row * w + 1], w - 2, FrameCell{' '});

    // The panel's coordinates are relative to the overlay, not the screen, so SHOW can move the
    // overlay without touching the panel.
    FramePanel& panel = GetOrAddPanel(id);
    panel = {.id = id, .left = 1, .top = 1, .right = w - 2, .bottom = h - 2, .inUse = 1,
             .overlayCells = overlay.cells.data(), .overlayStride = w, .fg = CurrentForegroundIndex()};
    // Raised, not set, because the id is the program's choice and may be lower than existing ones.
    // Later boxes then number their panels above it.
    g_Frame.highestPanelId = std::max(g_Frame.highestPanelId, id);
}

// SHOW id, x, y
void FrameShow()
{
    constexpr std::string_view kUsage = "Use FRAME SHOW id, x, y";
    const int64_t id = EvalIntInRange(1, g_Frame.highestPanelId);
    ReadComma(kUsage);
    // Just the top left corner must be on the grid; an overlay may hang over the right or bottom
    // edge, and the part outside isn't composed.
    const int64_t x = EvalIntInRange(0, g_Frame.cols - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, g_Frame.rows - 1);
    if (!ExpectStatementEnd())
        return;
    FrameOverlay* overlay = FindOverlay(id);
    if (!Require(overlay != nullptr, "Not an overlay panel"))
        return;
    overlay->x = x;
    overlay->y = y;
    overlay->visible = 1;
    // A rising counter puts the latest shown on top: showing A, B and then A again gives A order 3
    // against 2 for B.
    overlay->showOrder = ++g_Frame.showCounter;
    g_Frame.activePanel = id;
}

// HIDE id
void FrameHide()
{
    FrameOverlay* overlay = ScanOverlayArg();
    if (!ExpectStatementEnd())
        return;
    // Position, order and cells stay as they are; hiding changes the flag alone.
    overlay->visible = 0;
    if (g_Frame.activePanel != overlay->id)
        return;
    // No panel has id 0, so FRAME(INKEY) stops blinking a cursor for it.
    g_Frame.activePanel = 0;
    if (g_DisplayState.Width > 0 && g_Frame.cursorShown)
        HideFrameCursor();
}

// DESTROY id
void FrameDestroy()
{
    FrameOverlay* overlay = ScanOverlayArg();
    if (!ExpectStatementEnd())
        return;
    // The record stays in the map, marked unused. Its cell pointer is cleared because the erase
    // below frees those cells.
    if (FramePanel* panel = FindPanel(overlay->id)) {
        panel->virtualCells.clear();
        panel->virtualWidth = panel->virtualHeight = 0;
        panel->inUse = 0;
        panel->overlayCells = nullptr;
    }
    // The pointer's distance from data() is the overlay's index. Erasing shifts later overlays
    // down, so the pointer must not be used afterwards.
    g_Frame.overlays.erase(g_Frame.overlays.begin() + (overlay - g_Frame.overlays.data()));
}

} // namespace host
