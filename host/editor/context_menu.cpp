#include "host/editor/context_menu.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/editor/text/line_edits.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/name_spellings.h"
#include "host/interpreter/text/source_line.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"

#include <ctime>

namespace host {
namespace {

using ui::Command;

// Counted in UTF-16 units, not in the bytes of the editor's UTF-8 text. AddTodoNote's message
// spells the number out, so change both together.
constexpr size_t kMaxLineLength = 255;
constexpr std::string_view kNoteTitle = "Quillon - Add a TODO note";

// The right-clicked line counts only while the caret stays where it was then; the Edit menu has the same commands.
struct ContextClick {
    int line;
    // Where the caret was at the time of the click, not the position that was clicked.
    int caret;
};

// ForgetContextMenuLine empties this when the text is edited or replaced, since the remembered
// line may have moved.
std::optional<ContextClick> g_context_click;

int GetCommandLine()
{
    return g_context_click && g_context_click->caret == CaretPosition() ? g_context_click->line : CaretLine();
}

// A read-only editor is refused in any case. The message is left out while the run is paused, as
// its advice to pause would not fit.
bool MayEdit()
{
    if (IsEditorReadOnly() && !CurrentRun().IsPaused())
        SetStatusText("Pause or stop the program first");
    return !IsEditorReadOnly();
}

bool HasTodoNote(int line)
{
    return FindTodoNote(GetEditorLine(line)) != std::string_view::npos;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    // Day, month and year take 10 characters and the closing zero.
    char date[16];
    std::strftime(date, sizeof date, "%d-%m-%Y", std::localtime(&now));
    return date;
}

void AddTodoNote()
{
    if (!MayEdit())
        return;
    // Settled before the question is asked, so the prompt, the length check and the edit all use
    // the same line.
    const int line = GetCommandLine();
    const std::string number = std::to_string(line + 1);
    // Cancelling becomes an empty answer, which the check below treats like one of blanks only:
    // nothing is changed.
    const std::string answer = ui::AskText(kNoteTitle, "What is there to do on line " + number + "?").value_or("");
    if (common::Trim(answer).empty())
        return;

    const std::string text(GetEditorLine(line));
    const std::string note = FormatTodoNote(text, common::Trim(answer), Today());
    // Measures the line with the note already on it, before anything is changed. An "é" counts as
    // 1 here although it takes 2 bytes in the editor.
    if (common::ToUtf16(text + note).size() > kMaxLineLength) {
        ShowMessageDialog(kNoteTitle, "Line " + number +
                                          " would be longer than 255 characters, the most a line can be in Kestrel.\n"
                                          "Put the note on a line of its own, or make it shorter.");
        return;
    }
    const UndoStep step;
    ReplaceRange(LineEnd(line), LineEnd(line), note);
    SetStatusText("TODO note added to line " + number + " (Edit > Find Next TODO finds it again)");
}

void RemoveTodoNote()
{
    if (!MayEdit())
        return;
    const int line = GetCommandLine();
    if (!HasTodoNote(line))
        return SetStatusText("No TODO note on line " + std::to_string(line + 1));
    const UndoStep step;
    // LengthWithoutTodoNote is an offset within the line, so the line's start is added to get a
    // position in the text. Everything from there to the line end goes.
    ReplaceRange(LineStart(line) + static_cast<int>(LengthWithoutTodoNote(GetEditorLine(line))), LineEnd(line), "");
    SetStatusText("TODO note removed from line " + std::to_string(line + 1));
}

// Starts below the caret, goes round the end and tries the caret's own line last. With 10 lines
// and the caret on index 7, the order is 8, 9, 0 and so on up to 7.
void FindNextTodo()
{
    const int count = GetEditorLineCount();
    const int start = CaretLine();
    for (int distance = 1; distance <= count; ++distance) {
        const int line = (start + distance) % count;
        if (!HasTodoNote(line))
            continue;
        SelectRange(LineStart(line) + static_cast<int>(FindTodoNote(GetEditorLine(line))), LineEnd(line));
        // An index at or before the start can only be reached by going round, and that includes
        // finding the caret's own line again.
        return SetStatusText("TODO on line " + std::to_string(line + 1) +
                             (line <= start ? " (back round from the top)" : ""));
    }
    SetStatusText("No TODO notes in the program");
}

// Works on whole lines, even if only part of one is selected; without a selection it takes the
// caret's line.
void CommentSelectedLines(bool mark)
{
    if (!MayEdit())
        return;
    const int first = LineAt(Sci(sci::SCI_GETSELECTIONSTART));
    const int end = Sci(sci::SCI_GETSELECTIONEND);
    const int last = LineAt(end) > first && end == LineStart(LineAt(end)) ? LineAt(end) - 1 : LineAt(end);

    const UndoStep step;
    // Positions are asked for afresh on each line, because each replacement shifts the text after
    // it. The line numbers stay valid, as no line is added or removed.
    for (int line = first; line <= last; ++line) {
        // The mark goes after the indentation, and blank lines get none. Removing takes away a
        // single apostrophe, so a line that was marked twice stays a comment.
        const int text_start = Sci(sci::SCI_GETLINEINDENTPOSITION, line);
        if (mark && text_start < LineEnd(line))
            ReplaceRange(text_start, text_start, "'");
        else if (!mark && Sci(sci::SCI_GETCHARAT, text_start) == '\'')
            ReplaceRange(text_start, text_start + 1, "");
    }
}

// The paused line wins over the one that was clicked. 0 when neither has a breakpoint.
int GetContextBreakpointLine()
{
    // g_HighlightedLine already counts from 1, unlike GetCommandLine below.
    if (CurrentRun().IsPaused() && HasBreakpointMarker(g_HighlightedLine))
        return g_HighlightedLine;
    return HasBreakpointMarker(GetCommandLine() + 1) ? GetCommandLine() + 1 : 0;
}

// Reads the name from the start of the word around the caret, so the caret may stand in its
// middle. With a selection the answer is false, which keeps Add Watch enabled.
bool IsCaretOnConstant()
{
    const int start = Sci(sci::SCI_WORDSTARTPOSITION, CaretPosition(), true);
    const std::string word(source::NameAt(GetEditorChars(start, LineEnd(CaretLine())), 0));
    return !HasEditorSelection() && IsConstantName(word);
}

ui::Menu BuildCodeContextMenu()
{
    const bool writable = !IsEditorReadOnly();
    // Serves as both number and condition: 0 disables the item and leaves the line out of its
    // caption.
    const int breakpoint = GetContextBreakpointLine();
    ui::Menu menu = {
        {Command::Copy, "Copy Selected Text\tCtrl+C", HasEditorSelection()},
        {Command::Cut, "Cut\tCtrl+X", writable && HasEditorSelection()},
        {Command::Paste, "Paste\tCtrl+V", writable && Sci(sci::SCI_CANPASTE)},
        {Command::SelectAll, "Select All\tCtrl+A"},
        ui::MenuSeparator(),
        {Command::FindReplace, "Find / Replace...\tCtrl+F"},
        {Command::FindNext, "Find Next\tF3"},
        ui::MenuSeparator(),
        {Command::AddTodoNote, "Add a TODO Note..."},
        {Command::RemoveTodoNote, "Remove TODO Note"},
        {Command::FindNextTodo, "Find Next TODO"},
        ui::MenuSeparator(),
        {Command::AddWatchFromSelection, "Add Watch", !IsCaretOnConstant()},
        ui::MenuSeparator(),
        {Command::CommentSelection, "Mark All Selected as Comments"},
        {Command::UncommentSelection, "Remove Selected Comments"},
        ui::MenuSeparator(),
        {Command::ClearBreakpoint,
         breakpoint ? "Clear Breakpoint (line " + std::to_string(breakpoint) + ")" : "Clear Breakpoint",
         breakpoint > 0},
        {Command::ClearAllBreakpoints, "Clear All Breakpoints", !GetBreakpointLines().empty()},
    };
    // This item is removed, not greyed out, when the line has no note.
    if (!HasTodoNote(GetCommandLine()))
        std::erase_if(menu, [](const ui::MenuItem& item) { return item.command == Command::RemoveTodoNote; });
    return menu;
}

void ShowCodeContextMenu(const ui::Event& click)
{
    // Set before the menu is built, because BuildCodeContextMenu asks GetCommandLine. Scintilla
    // gives the nearest position, so a click beyond the end of a line still finds that line.
    g_context_click = {LineAt(Sci(sci::SCI_POSITIONFROMPOINT, click.position.x, click.position.y)), CaretPosition()};
    ui::ShowPopupMenu(ui::kMainWindow, BuildCodeContextMenu(), click.screen_position);
}

void Start()
{
    ui::kCodeEditor.On(ui::EventType::RightClick, ShowCodeContextMenu);
    ui::OnCommand(Command::AddTodoNote, AddTodoNote);
    ui::OnCommand(Command::RemoveTodoNote, RemoveTodoNote);
    ui::OnCommand(Command::FindNextTodo, FindNextTodo);
    ui::OnCommand(Command::CommentSelection, [] { CommentSelectedLines(true); });
    ui::OnCommand(Command::UncommentSelection, [] { CommentSelectedLines(false); });
    // The line is worked out again when the command runs. A line that is found has a marker, so
    // toggling it clears the breakpoint.
    ui::OnCommand(Command::ClearBreakpoint, [] { ToggleBreakpoint(GetContextBreakpointLine()); });
    ui::OnCommand(Command::ClearAllBreakpoints, [] {
        ClearBreakpointMarkers();
        SetStatusText("All breakpoints cleared");
    });
}

const ui::Feature kFeature({.start = Start});

} // namespace

void ForgetContextMenuLine()
{
    g_context_click.reset();
}

} // namespace host
