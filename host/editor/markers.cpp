/*
 * Draws the state of a run and of the code into the editor: margin symbols and line backgrounds
 * are markers, while boxes and underlines are indicators. The functions that take a line count it
 * from 1 and subtract 1 for the editor's messages; a line outside the text gets no mark.
 * DefineCodeMarkers sets the looks that the others refer to by number. Breakpoints have no list
 * here: the markers are the record, and GetBreakpointLines reads them back.
 */
#include "host/editor/markers.h"

#include "host/editor/editor_text.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/frontend.h"

#include <algorithm>

namespace host {
namespace {

using ui::Colour;

void DefineMarker(int marker, int shape, Colour outline, Colour fill)
{
    Sci(sci::SCI_MARKERDEFINE, marker, shape);
    Sci(sci::SCI_MARKERSETFORE, marker, outline.Bgr());
    Sci(sci::SCI_MARKERSETBACK, marker, fill.Bgr());
}

void DefineIndicator(int indicator, int shape, Colour colour)
{
    Sci(sci::SCI_INDICSETSTYLE, indicator, shape);
    Sci(sci::SCI_INDICSETFORE, indicator, colour.Bgr());
}

void DefineBlockGuideMarkers()
{
    constexpr std::pair<int, int> kShapes[] = {
        {sci::SC_MARKNUM_FOLDER, sci::SC_MARK_BOXPLUS},
        {sci::SC_MARKNUM_FOLDEROPEN, sci::SC_MARK_BOXMINUS},
        {sci::SC_MARKNUM_FOLDEREND, sci::SC_MARK_BOXPLUSCONNECTED},
        {sci::SC_MARKNUM_FOLDEROPENMID, sci::SC_MARK_BOXMINUSCONNECTED},
        {sci::SC_MARKNUM_FOLDERSUB, sci::SC_MARK_VLINE},
        {sci::SC_MARKNUM_FOLDERMIDTAIL, sci::SC_MARK_TCORNER},
        {sci::SC_MARKNUM_FOLDERTAIL, sci::SC_MARK_LCORNER},
    };
    for (const auto& [marker, shape] : kShapes)
        DefineMarker(marker, shape, ui::kWhite, {128, 128, 128});
}

// The fill and clear messages work on the current indicator, so it has to be set first.
void FillIndicator(int indicator, int from, int to)
{
    Sci(sci::SCI_SETINDICATORCURRENT, indicator);
    if (to > from)
        Sci(sci::SCI_INDICATORFILLRANGE, from, to - from);
}

void ClearIndicator(int indicator)
{
    Sci(sci::SCI_SETINDICATORCURRENT, indicator);
    Sci(sci::SCI_INDICATORCLEARRANGE, 0, Sci(sci::SCI_GETLENGTH));
}

bool IsEditorLine(int line)
{
    return line >= 1 && line <= GetEditorLineCount();
}

} // namespace

void DefineCodeMarkers()
{
    DefineMarker(kBreakpointMarker, sci::SC_MARK_CIRCLE, {150, 0, 0}, {220, 30, 30});
    DefineMarker(kRunArrowMarker, sci::SC_MARK_SHORTARROW, {120, 80, 0}, {240, 180, 0});
    // Adding a character to SC_MARK_CHARACTER makes that character the symbol in the margin.
    DefineMarker(kErrorMarker, sci::SC_MARK_CHARACTER + '!', {220, 0, 0}, {238, 238, 238});
    DefineMarker(kPendingEditMarker, sci::SC_MARK_CHARACTER + '*', {200, 100, 0}, {238, 238, 238});
    // The code appearance colours these two.
    Sci(sci::SCI_MARKERDEFINE, kBreakpointLineMarker, sci::SC_MARK_BACKGROUND);
    Sci(sci::SCI_MARKERDEFINE, kRunLineMarker, sci::SC_MARK_BACKGROUND);
    DefineBlockGuideMarkers();

    DefineIndicator(kErrorIndicator, sci::INDIC_SQUIGGLE, {230, 0, 0});
    DefineIndicator(kStatementIndicator, sci::INDIC_STRAIGHTBOX, {200, 120, 0});
    Sci(sci::SCI_INDICSETALPHA, kStatementIndicator, 110);
    Sci(sci::SCI_INDICSETOUTLINEALPHA, kStatementIndicator, 255);
    Sci(sci::SCI_INDICSETUNDER, kStatementIndicator, true);
    DefineIndicator(kPendingEditIndicator, sci::INDIC_DASH, {220, 110, 0});
}

void MarkPendingEdit(int line)
{
    if (!IsEditorLine(line))
        return;
    Sci(sci::SCI_MARKERADD, line - 1, kPendingEditMarker);
    FillIndicator(kPendingEditIndicator, Sci(sci::SCI_POSITIONFROMLINE, line - 1),
                  Sci(sci::SCI_GETLINEENDPOSITION, line - 1));
}

void ClearPendingEditMarks()
{
    Sci(sci::SCI_MARKERDELETEALL, kPendingEditMarker);
    ClearIndicator(kPendingEditIndicator);
}

bool HasPendingEditMarks()
{
    return Sci(sci::SCI_MARKERNEXT, 0, 1 << kPendingEditMarker) >= 0;
}

void HighlightLine(int line)
{
    ClearIndicator(kStatementIndicator);
    Sci(sci::SCI_MARKERDELETEALL, kRunLineMarker);
    Sci(sci::SCI_MARKERDELETEALL, kRunArrowMarker);
    g_HighlightedLine = IsEditorLine(line) ? line : 0;
    if (g_HighlightedLine == 0)
        return;
    Sci(sci::SCI_MARKERADDSET, line - 1, 1 << kRunLineMarker | 1 << kRunArrowMarker);
    GoToLine(line - 1);
}

void HighlightStatement(int index)
{
    const ProgramLine& statement = ProgramLineAt(index);
    HighlightLine(statement.source_line);
    // The statement gets its own box only when another one shares its line, before or after it;
    // otherwise the highlight of the line is enough.
    const bool shares_line = !statement.starts_line || ProgramLineAt(index + 1).source_line == statement.source_line;
    if (g_HighlightedLine == 0 || !shares_line)
        return;
    const auto position_of = [&](int column) {
        // Columns count UTF-16 units and positions count bytes, so the two cannot simply be added:
        // with an "é" at the start of the line, column 1 lies 2 bytes on.
        return Sci(sci::SCI_POSITIONRELATIVECODEUNITS, LineStart(statement.source_line - 1), column);
    };
    FillIndicator(kStatementIndicator, position_of(statement.start_column), position_of(statement.end_column));
}

void MarkErrorLine(int line)
{
    if (!IsEditorLine(line))
        return;
    Sci(sci::SCI_MARKERADD, line - 1, kErrorMarker);
    FillIndicator(kErrorIndicator, Sci(sci::SCI_GETLINEINDENTPOSITION, line - 1), LineEnd(line - 1));
}

void ClearErrorMarks()
{
    Sci(sci::SCI_MARKERDELETEALL, kErrorMarker);
    ClearIndicator(kErrorIndicator);
}

void ClearErrorMarksOf(int first_line, int last_line)
{
    for (int line = std::max(first_line, 1); line <= std::min(last_line, GetEditorLineCount()); ++line) {
        Sci(sci::SCI_MARKERDELETE, line - 1, kErrorMarker);
        Sci(sci::SCI_SETINDICATORCURRENT, kErrorIndicator);
        Sci(sci::SCI_INDICATORCLEARRANGE, LineStart(line - 1), LineEnd(line - 1) - LineStart(line - 1));
    }
}

void MarkFailedLine(int line)
{
    HighlightLine(0);
    MarkErrorLine(line);
    ShowSourceLine(line);
}

void ShowSourceLine(int line)
{
    if (IsEditorLine(line))
        GoToLine(line - 1);
}

bool HasBreakpointMarker(int line)
{
    // The editor returns a mask with one bit for each marker number; the shift binds tighter than
    // the &.
    return IsEditorLine(line) && (Sci(sci::SCI_MARKERGET, line - 1) & 1 << kBreakpointMarker);
}

bool HasErrorMarker(int line)
{
    return IsEditorLine(line) && (Sci(sci::SCI_MARKERGET, line - 1) & 1 << kErrorMarker);
}

std::vector<int> GetBreakpointLines()
{
    std::vector<int> lines;
    for (int line = 0; (line = Sci(sci::SCI_MARKERNEXT, line, 1 << kBreakpointMarker) + 1) > 0;)
        lines.push_back(line);
    return lines;
}

void SetBreakpointMarker(int line, bool on)
{
    // Adding a marker twice would stack it, so a line that has one is left alone. The symbol and
    // the background are put on and taken off together.
    if (on && IsEditorLine(line) && !HasBreakpointMarker(line))
        Sci(sci::SCI_MARKERADDSET, line - 1, 1 << kBreakpointMarker | 1 << kBreakpointLineMarker);
    // Joining two marked lines leaves both sets of markers on one.
    while (!on && HasBreakpointMarker(line)) {
        // Each message takes off one copy of a marker, which is why this repeats until none is
        // left.
        Sci(sci::SCI_MARKERDELETE, line - 1, kBreakpointMarker);
        Sci(sci::SCI_MARKERDELETE, line - 1, kBreakpointLineMarker);
    }
}

void RemoveBreakpointMarkers()
{
    Sci(sci::SCI_MARKERDELETEALL, kBreakpointMarker);
    Sci(sci::SCI_MARKERDELETEALL, kBreakpointLineMarker);
}

} // namespace host
