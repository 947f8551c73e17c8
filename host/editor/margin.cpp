/*
 * Turns mouse events in the margin into line selections and breakpoints, with g_mouse carrying the
 * state from one event to the next. FilterEditorMouse has to see a press before OnMarginClick
 * handles it, because it ends the former drag and notes a double click. OnMarginClick then starts
 * the new drag, which later moves continue through DragTo.
 */
#include "host/editor/margin.h"

#include "host/editor/editor_text.h"
#include "host/editor/styling.h"
#include "host/editor/debugger/breakpoints.h"

namespace host {
namespace {

struct MarginMouse {
    int clicked_line = -1;
    int anchor_line = -1;
    bool is_double_click = false; // the button press that the editor is handling
    bool is_dragging = false;
};

MarginMouse g_mouse;

int EndOfWholeLine(int line)
{
    return LineStart(line) + Sci(sci::SCI_LINELENGTH, line);
}

// The caret goes to the end that the mouse moves.
void SelectLines(int anchor, int line)
{
    if (anchor < line)
        SelectRange(LineStart(anchor), EndOfWholeLine(line));
    else
        SelectRange(EndOfWholeLine(anchor), LineStart(line));
}

bool IsExactlySelected(int line)
{
    return HasEditorSelection() && Sci(sci::SCI_GETSELECTIONSTART) == LineStart(line) &&
           Sci(sci::SCI_GETSELECTIONEND) == EndOfWholeLine(line);
}

void DragTo(ui::Point point)
{
    const int line = LineAt(Sci(sci::SCI_POSITIONFROMPOINT, std::max(point.x, 0), point.y));
    SelectLines(g_mouse.anchor_line, point.y < 0 ? std::max(line - 1, 0) : line);
}

} // namespace

void OnMarginClick(const ui::EditorNotification& click)
{
    if (click.margin == kBlockGuideMargin)
        return;
    const int line = LineAt(click.position);
    if (g_mouse.is_double_click && line == g_mouse.clicked_line) {
        g_mouse = {};
        ToggleBreakpoint(line + 1);
        return GoToLine(line);
    }

    g_mouse.clicked_line = line;
    const bool extends = (click.flags & sci::SCMOD_SHIFT) && g_mouse.anchor_line >= 0;
    // A plain click on a line that is already the whole selection takes the selection away. The
    // anchor goes too, so a later Shift click starts afresh.
    if (!extends && IsExactlySelected(line)) {
        g_mouse.anchor_line = -1;
        return GoToLine(line);
    }
    // The text may have lost lines since the anchor was set, so it is held to the last line:
    // anchor 9 in a text of 5 lines becomes 4.
    g_mouse.anchor_line = extends ? std::min(g_mouse.anchor_line, GetEditorLineCount() - 1) : line;
    g_mouse.is_dragging = true;
    SelectLines(g_mouse.anchor_line, line);
}

bool FilterEditorMouse(const ui::Event& event)
{
    if (event.type == ui::EventType::MouseMove && g_mouse.is_dragging && event.left_button) {
        DragTo(event.position);
        return true;
    }
    g_mouse.is_dragging = false;
    g_mouse.is_double_click = event.type == ui::EventType::DoubleClick;
    return false;
}

} // namespace host
