// FRAME(keyword [arguments]): what the frame, its panels and the keyboard hold.

#include "firmware/interpreter/basic.h"
#include "firmware/statements/frames/frame_model.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

using PanelField = int (*)(const FramePanel&);

struct PanelQuery {
    const char* keyword;
    PanelField field;
};

// Each reads a panel that must be active.
constexpr PanelQuery kPanelQueries[] = {
    {"PW", [](const FramePanel& p) { return p.Width(); }},
    {"PH", [](const FramePanel& p) { return p.Height(); }},
    {"PX", [](const FramePanel& p) { return p.cur_x; }},
    {"PY", [](const FramePanel& p) { return p.cur_y; }},
    {"FC", [](const FramePanel& p) { return int{p.fg}; }},
    {"BC", [](const FramePanel& p) { return int{p.bg}; }},
    {"VW", [](const FramePanel& p) { return p.vbuf ? p.vbuf_w : 0; }},
    {"VH", [](const FramePanel& p) { return p.vbuf ? p.vbuf_h : 0; }},
    {"SX", [](const FramePanel& p) { return p.vbuf ? p.scroll_x : 0; }},
    {"SY", [](const FramePanel& p) { return p.vbuf ? p.scroll_y : 0; }},
};

int PanelIdArg(Text argument)
{
    return static_cast<int>(getint(argument, 1, num_panels));
}

const FramePanel& ActivePanel(int id)
{
    const FramePanel& panel = framepanels[id - 1];
    if (!panel.active)
        error("Panel % not active", id);
    return panel;
}

int CountActivePanels()
{
    int count = 0;
    for (int i = 0; i < num_panels; ++i)
        count += framepanels[i].active != 0;
    return count;
}

// CELL x, y: the base grid, without the overlays.
int64_t GridCell(Text arguments)
{
    const Arguments args(arguments, 2);
    const auto x = static_cast<int>(args.Int(0, 0, framex - 1));
    const auto y = static_cast<int>(args.Int(1, 0, framey - 1));
    return frame[y * framex + x];
}

// PCELL n, x, y: of the panel's write area.
int64_t PanelCell(Text arguments)
{
    const Arguments args(arguments, 3);
    const common::CellArea area = panel_write_geometry(ActivePanel(PanelIdArg(args[0])));
    const auto x = args.Int(1, 0, area.width - 1);
    const auto y = args.Int(2, 0, area.height - 1);
    return area.At(x, y);
}

// VISIBLE n
int64_t OverlayVisible(Text arguments)
{
    const int id = PanelIdArg(arguments);
    const FrameOverlay* overlay = find_overlay_by_panel(id);
    if (!overlay)
        error("Panel % is not an overlay", id);
    return overlay->visible;
}

// INKEY: one key, without waiting; the cursor panel's cursor blinks meanwhile.
void Inkey()
{
    RequireFrame();
    if (framecursor_on && frame_last_panel >= 1 && frame_last_panel <= num_panels &&
        framepanels[frame_last_panel - 1].active) {
        int column = 0, row = 0;
        PanelCursorOnScreen(frame_last_panel, column, row);
        frame_blink_cursor(column, row);
    }
    const int key = KXInkey();
    const char character = static_cast<char>(key);
    ReturnString(key == kNoKey ? std::string_view() : std::string_view(&character, 1));
}

} // namespace

void fun_frame()
{
    // Each gets the text behind its keyword.
    static constexpr KeywordValue<int64_t (*)(Text)> kQueries[] = {
        {"WIDTH", [](Text rest) { return checkend(rest), int64_t{framex}; }},
        {"HEIGHT", [](Text rest) { return checkend(rest), int64_t{framey}; }},
        {"PANELS", [](Text rest) { return checkend(rest), int64_t{CountActivePanels()}; }},
        {"OVERLAYS", [](Text rest) { return checkend(rest), int64_t{num_overlays}; }},
        {"ACTIVE", [](Text rest) { return int64_t{framepanels[PanelIdArg(rest) - 1].active}; }},
        {"VISIBLE", OverlayVisible},
        {"PCELL", PanelCell},
        {"CELL", GridCell},
    };
    Text arguments = ep;
    if (const auto* query = MatchKeyword(arguments, kPanelQueries))
        return ReturnInteger(query->field(ActivePanel(PanelIdArg(arguments))));
    if (const auto* query = MatchKeyword(arguments, kQueries))
        return ReturnInteger(query->value(arguments));
    if (const Text rest = checkstring(arguments, "INKEY")) {
        checkend(rest);
        return Inkey();
    }
    error("Unknown FRAME function");
}

} // namespace fw
