// FRAME keyword [arguments]: the frame's lifecycle, its panels and the plain text form.

#include "host/devices/models/board.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/frames/frame_state.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/graphics/text.h"

#include <algorithm>

namespace host {
namespace {

// Parses and carries out the FRAME statement: StmtFrame checks the board and that a frame exists,
// then passes control to one handler per keyword, or to PlainText when no keyword matches. The
// handlers share g_Frame and change its cells, panels and cursors in memory; the cells reach the
// display when WRITE runs. Each handler reads its arguments to the end before it changes anything,
// so a statement that fails to parse leaves the frame alone. CREATE has to come first, and a
// second CREATE needs a CLOSE before it.
constexpr int64_t kDefaultColumns = 80;
constexpr int64_t kDefaultRows = 24;
// Limits each side of the buffer, not the number of cells; CheckAllocation judges the product.
constexpr int64_t kLargestVirtualBuffer = 10000;
constexpr int64_t kLargestColour = 0xFFFFFF;

bool IsOnRp2350()
{
    return g_Board.rp2350;
}

// CREATE
void Create()
{
    if (!ExpectStatementEnd() || !Require(!g_Frame.created, "Frame already exists"))
        return;
    const HostFont font(g_ScreenFont);
    // Without a usable display the frame takes the default size. The cell width is tested as well
    // because the next lines divide by it.
    const bool by_display = g_DisplayState.Width > 0 && CanDrawFrame() && font.CellWidth() > 0;
    FrameState& frame = g_Frame;
    // Whole cells only: 320 pixels with an 8-pixel font at scale 3 give 320 / 24 = 13 columns, and
    // the last 8 pixels belong to no cell.
    frame.cols = by_display ? g_DisplayState.Width / (font.CellWidth() * g_ScreenFontScale) : kDefaultColumns;
    frame.rows = by_display ? g_DisplayState.Height / (font.CellHeight() * g_ScreenFontScale) : kDefaultRows;
    frame.grid.assign(frame.cols * frame.rows, 0);
    // Differs from the 0 that fills the grid, so the first WRITE takes the cells as changed and
    // draws them even where they are blank.
    frame.shown.assign(frame.cols * frame.rows, kNeverDrawn);
    ClearFrames();
    frame.created = true;

    // Pending text goes out before the clear; printed afterwards it would land among the frame's
    // rows.
    FlushPendingConsoleText();
    ClearConsole();
    // One empty line per grid row gives the console the rows that WRITE later mirrors into.
    for (int64_t row = 0; row < frame.rows; ++row)
        ConsolePrint({});
    ResetConsoleLineState();
    if (g_DisplayState.Width > 0 && CanDrawFrame())
        DrawingPicture().Fill({0, 0, g_DisplayState.Width, g_DisplayState.Height},
                              ColourToScreenRgb(g_DisplayState.BackgroundColour));
}

// CLOSE
void Close()
{
    if (ExpectStatementEnd())
        CloseFrame();
}

// CLEAR
void Clear()
{
    if (!ExpectStatementEnd())
        return;
    // The frame stays created and `shown` keeps its contents, so the display changes only at the
    // next WRITE, which compares the two.
    std::ranges::fill(g_Frame.grid, 0);
    // Overlays and panels go together, because a panel on an overlay borrows that overlay's cells
    // and must not outlive them.
    FreeOverlays();
    ClearFrames();
}

// WRITE
void Write()
{
    if (!ExpectStatementEnd())
        return;
    // The cursor is an inverse cell that exists on the display but not in the buffers. A
    // comparison of buffers would not notice it, so it is taken away before the drawing.
    if (g_Frame.cursorShown && g_DisplayState.Width > 0)
        HideFrameCursor();
    WriteFrameToDisplay();
}

// PANEL id, x, y, w, h
void Panel()
{
    constexpr std::string_view kUsage = "Use FRAME PANEL id, x, y, w, h";
    const FrameState& frame = g_Frame;
    const int64_t id = EvalIntInRange(1, frame.cols * frame.rows);
    ReadComma(kUsage);
    const int64_t x = EvalIntInRange(0, frame.cols - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, frame.rows - 1);
    ReadComma(kUsage);
    // The range depends on x, so the panel cannot leave the grid: with 80 columns and x = 70, w is
    // at most 10 and `right` becomes 79, the last column inside.
    const int64_t w = EvalIntInRange(1, frame.cols - x);
    ReadComma(kUsage);
    const int64_t h = EvalIntInRange(1, frame.rows - y);
    if (!ExpectStatementEnd())
        return;
    FramePanel& panel = GetOrAddPanel(id);
    // Replaces the whole panel. Defining an id again drops its virtual buffer and its tie to an
    // overlay, and puts cursor, scroll position and background back to 0.
    panel = {.id = id, .left = x, .top = y, .right = x + w - 1, .bottom = y + h - 1, .inUse = 1,
             .fg = CurrentForegroundIndex()};
    // Ids may be defined in any order, so only a larger one raises the mark; FRAME BOX numbers its
    // panels on from here.
    g_Frame.highestPanelId = std::max(g_Frame.highestPanelId, id);
}

// COLOUR panel, fg [, bg]
void Colour()
{
    FramePanel* panel = ScanActivePanelArg();
    ReadComma("Use FRAME COLOUR panel, fg [, bg]");
    const int64_t fg = EvalIntInRange(0, kLargestColour);
    // -1 stands for a background that was not given, and the panel then keeps the one it has.
    int64_t bg = -1;
    if (AcceptText(","))
        ScanOptionalIntArg(bg, 0, kLargestColour);
    if (!ExpectStatementEnd())
        return;
    panel->fg = ColourIndex(fg);
    if (bg >= 0)
        panel->bg = ColourIndex(bg);
}

// CLS [panel]
void Cls()
{
    if (AtStatementEnd()) {
        std::ranges::fill(g_Frame.grid, 0);
        // Virtual buffers are blanked in each panel's own colours, while the grid goes to 0.
        // Scroll positions and the cells of overlays stay as they are.
        for (auto& [id, panel] : g_Frame.panels) {
            panel.cursorX = panel.cursorY = 0;
            std::ranges::fill(panel.virtualCells, panel.Blank());
        }
        return;
    }
    FramePanel* panel = ScanActivePanelArg();
    if (!ExpectStatementEnd())
        return;
    // Clears what PRINT writes into, in the panel's colours, without touching the cells around it.
    GetPanelViewport(*panel).Fill(panel->Blank());
    panel->cursorX = panel->cursorY = 0;
}

// CURSOR ON | OFF | panel, x, y
void Cursor()
{
    if (AcceptKeyword("ON")) {
        if (ExpectStatementEnd())
            g_Frame.cursorEnabled = true;
        return;
    }
    if (AcceptKeyword("OFF")) {
        if (!ExpectStatementEnd())
            return;
        // Clearing the flag does not remove a cursor already drawn, so that is done here at once
        // instead of at the next WRITE.
        g_Frame.cursorEnabled = false;
        if (g_DisplayState.Width > 0 && g_Frame.cursorShown)
            HideFrameCursor();
        return;
    }
    constexpr std::string_view kUsage = "Use FRAME CURSOR panel, x, y";
    FramePanel* panel = ScanActivePanelArg();
    ReadComma(kUsage);
    // The ranges of x and y come from the viewport; an empty area takes its place when the panel
    // lookup failed, so that null is not dereferenced.
    const common::CellArea viewport = panel ? GetPanelViewport(*panel) : common::CellArea{};
    const int64_t x = EvalIntInRange(0, viewport.width - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, viewport.height - 1);
    if (!ExpectStatementEnd())
        return;
    panel->cursorX = x;
    panel->cursorY = y;
}

// VBUF id, vwidth, vheight
void Vbuf()
{
    constexpr std::string_view kUsage = "Use FRAME VBUF id, vwidth, vheight";
    FramePanel* panel = ScanActivePanelArg();
    ReadComma(kUsage);
    const int64_t width = EvalIntInRange(1, kLargestVirtualBuffer);
    ReadComma(kUsage);
    const int64_t height = EvalIntInRange(1, kLargestVirtualBuffer);
    if (!ExpectStatementEnd())
        return;
    // The old buffer is released before the new one is checked, so both need not fit at once. If
    // the check fails, the panel is left without a virtual buffer.
    panel->virtualCells.clear();
    panel->virtualCells.shrink_to_fit();
    panel->virtualWidth = panel->virtualHeight = 0;
    if (!CheckAllocation(width * height, sizeof(FrameCell)))
        return;
    panel->virtualCells.assign(width * height, panel->Blank());
    panel->virtualWidth = width;
    panel->virtualHeight = height;
    // Old positions could lie outside the new buffer.
    panel->scrollX = panel->scrollY = 0;
    panel->cursorX = panel->cursorY = 0;
}

// SCROLL id, sx, sy
void Scroll()
{
    constexpr std::string_view kUsage = "Use FRAME SCROLL id, sx, sy";
    FramePanel* panel = ScanActivePanelArg();
    // Checked before the other arguments, because their ranges are computed from the panel.
    if (!panel || !Require(panel->HasVirtualBuffer(), "Panel has no virtual buffer"))
        return;
    ReadComma(kUsage);
    // The panel's window must stay inside the buffer: a panel 40 wide over a buffer 100 wide
    // scrolls from 0 to 60.
    const int64_t sx = EvalIntInRange(0, panel->virtualWidth - panel->Width());
    ReadComma(kUsage);
    const int64_t sy = EvalIntInRange(0, panel->virtualHeight - panel->Height());
    if (!ExpectStatementEnd())
        return;
    panel->scrollX = sx;
    panel->scrollY = sy;
}

// x, y, text$ [, fc [, bc]]
void PlainText()
{
    constexpr std::string_view kUsage = "Use FRAME x, y, text$ [, fc [, bc]]";
    int64_t x = EvalIntInRange(0, g_Frame.cols - 1);
    ReadComma(kUsage);
    int64_t y = EvalIntInRange(0, g_Frame.rows - 1);
    ReadComma(kUsage);
    const std::u16string text = EvalString();
    int64_t fc = g_DisplayState.ForegroundColour, bc = -1;
    if (AcceptText(",")) {
        ScanOptionalIntArg(fc, 0, kLargestColour);
        if (AcceptText(","))
            ScanOptionalIntArg(bc, 0, kLargestColour);
    }
    if (!ExpectStatementEnd())
        return;
    const int64_t fg = ColourIndex(fc), bg = bc >= 0 ? ColourIndex(bc) : 0;
    // Text wraps at the right edge and stops at the bottom without scrolling. With 80 columns,
    // "ABC" at 78, 3 puts A and B in columns 78 and 79 of row 3 and C in column 0 of row 4.
    for (const char16_t character : text) {
        if (x >= g_Frame.cols) {
            x = 0;
            ++y;
        }
        if (y >= g_Frame.rows)
            return;
        PutGridCell(x++, y, character, fg, bg);
    }
}

} // namespace

void StmtFrame()
{
    static constexpr Subcommand kForms[] = {
        {"CURSOR", Cursor},      {"BOX", FrameBox},         {"TITLE", FrameTitle}, {"HLINE", FrameHline},
        {"PRINT", FramePrint},   {"INPUT", FrameInput},     {"CLS", Cls},          {"COLOUR", Colour},
        {"COLOR", Colour},       {"CLEAR", Clear},          {"CLOSE", Close},      {"WRITE", Write},
        {"PANEL", Panel},        {"OVERLAY", FrameOverlayForm}, {"SHOW", FrameShow}, {"HIDE", FrameHide},
        {"VBUF", Vbuf},          {"SCROLL", Scroll},        {"DESTROY", FrameDestroy}};
    if (!Require(IsOnRp2350(), "FRAME is only on the RP2350 (Zedu 2) firmware"))
        return;
    // Handled apart from the table because it is the one form that runs without a frame.
    if (AcceptKeyword("CREATE"))
        return Create();
    if (!Require(g_Frame.created, "Frame not created"))
        return;
    if (!TrySubcommand(kForms))
        PlainText();
}

void FnFrame(InterpValue& result)
{
    if (!Require(IsOnRp2350(), "FRAME( ) is only on the RP2350 (Zedu 2) firmware"))
        return;
    EvaluateFrameFunction(result);
}

} // namespace host
