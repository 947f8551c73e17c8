// FRAME(selector [arguments]): the frame's size, its panels and cells, and the next key.

#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/graphics/frames/frame_state.h"

#include <algorithm>

namespace host {
namespace {

using PanelField = int64_t (*)(const FramePanel&);

// Links a selector to a reader that needs nothing but the panel. PanelAnswer scans the id and
// checks the panel before it calls the reader.
struct PanelQuery {
    std::string_view name;
    PanelField field;
};

// Each reads a panel that must be in use.
constexpr PanelQuery kPanelQueries[] = {
    {"PW", [](const FramePanel& p) { return p.Width(); }},
    {"PH", [](const FramePanel& p) { return p.Height(); }},
    {"PX", [](const FramePanel& p) { return p.cursorX; }},
    {"PY", [](const FramePanel& p) { return p.cursorY; }},
    {"FC", [](const FramePanel& p) { return p.fg; }},
    {"BC", [](const FramePanel& p) { return p.bg; }},
    {"VW", [](const FramePanel& p) { return p.HasVirtualBuffer() ? p.virtualWidth : 0; }},
    {"VH", [](const FramePanel& p) { return p.HasVirtualBuffer() ? p.virtualHeight : 0; }},
    {"SX", [](const FramePanel& p) { return p.HasVirtualBuffer() ? p.scrollX : 0; }},
    {"SY", [](const FramePanel& p) { return p.HasVirtualBuffer() ? p.scrollY : 0; }},
};

// Overlays count too, as each has a panel of its own; a destroyed one has inUse at 0 and is left
// out.
int64_t PanelsInUse()
{
    return std::ranges::count_if(g_Frame.panels, [](const auto& entry) { return entry.second.inUse != 0; });
}

// The 0 returned on an error is a filler: EvaluateFrameFunction drops the answer while an error is
// pending.
int64_t PanelAnswer(PanelField field)
{
    const int64_t id = EvalIntInRange(1, g_Frame.highestPanelId);
    if (ErrorPending())
        return 0;
    const FramePanel* panel = FindPanel(id);
    if (!Require(panel && panel->inUse, "Panel " + std::to_string(id) + " not active"))
        return 0;
    return field(*panel);
}

// CELL x, y
int64_t GridCell()
{
    const int64_t x = EvalIntInRange(0, g_Frame.cols - 1);
    ReadComma("Use FRAME(CELL x, y)");
    const int64_t y = EvalIntInRange(0, g_Frame.rows - 1);
    // The error test comes before the indexing, so a coordinate that was refused can't reach the
    // grid. With 80 columns, CELL 5, 2 reads index 165. The value is the whole packed cell,
    // character and colours, and comes from the grid beneath the overlays.
    return ErrorPending() ? 0 : g_Frame.grid[y * g_Frame.cols + x];
}

// PCELL id, x, y
int64_t PanelCell()
{
    constexpr std::string_view kUsage = "Use FRAME(PCELL id, x, y)";
    FramePanel* panel = ScanActivePanelArg();
    // With a virtual buffer the viewport is that whole buffer, so x and y may go beyond what the
    // panel shows. An empty area stands in after a failed panel scan; the pending error then keeps
    // At from being called.
    const common::CellArea viewport = panel ? GetPanelViewport(*panel) : common::CellArea{};
    ReadComma(kUsage);
    const int64_t x = EvalIntInRange(0, viewport.width - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, viewport.height - 1);
    return ErrorPending() ? 0 : viewport.At(x, y);
}

// VISIBLE id
int64_t OverlayVisible()
{
    const int64_t id = EvalIntInRange(1, g_Frame.highestPanelId);
    const FrameOverlay* overlay = FindOverlay(id);
    if (ErrorPending() || !Require(overlay != nullptr, "Panel " + std::to_string(id) + " is not an overlay"))
        return 0;
    // This is the flag that SHOW and HIDE set; it doesn't tell whether another overlay lies on
    // top.
    return overlay->visible;
}

int64_t Answer(std::string_view selector)
{
    if (selector == "WIDTH")
        return g_Frame.cols;
    if (selector == "HEIGHT")
        return g_Frame.rows;
    if (selector == "PANELS")
        return PanelsInUse();
    if (selector == "OVERLAYS")
        return static_cast<int64_t>(g_Frame.overlays.size());
    if (selector == "ACTIVE") {
        // Tells whether the panel is in use, not whether it is g_Frame.activePanel. An id in range
        // without a live panel answers 0, where the selectors in the table raise an error.
        const FramePanel* panel = FindPanel(EvalIntInRange(1, g_Frame.highestPanelId));
        return panel && panel->inUse ? 1 : 0;
    }
    if (selector == "VISIBLE")
        return OverlayVisible();
    if (selector == "CELL")
        return GridCell();
    if (selector == "PCELL")
        return PanelCell();
    // Reached when none of the names above matched; the search compares the selector with each
    // row's name.
    const auto* query = std::ranges::find(kPanelQueries, selector, &PanelQuery::name);
    if (query != std::end(kPanelQueries))
        return PanelAnswer(query->field);
    SetInterpreterError("Unknown FRAME function");
    return 0;
}

} // namespace

void EvaluateFrameFunction(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const std::string selector = ScanName();
    // INKEY goes its own way because it gives a string and reads the closing bracket itself.
    if (selector == "INKEY")
        return FrameInkey(result);
    const int64_t answer = Answer(selector);
    // The result is written after the bracket has been read, so a failed call leaves it untouched
    // here.
    if (!ErrorPending() && ExpectText(")"))
        SetValueInteger(result, answer);
}

} // namespace host
