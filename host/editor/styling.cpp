/*
 * Turns the chosen appearance and options into Scintilla messages and colours the text with the
 * program's own lexer. ApplyCodeStyles decides how each style number looks, and StyleEditorUpTo
 * later gives those numbers to the bytes of the text, so both rest on the values of CodeStyle.
 * ApplyCodeFont does the first of these for the main code editor from the global settings. The
 * block guides are separate: ApplyBlockGuideSetting shows or hides them, and UpdateBlockGuides
 * writes the scanned depths as fold levels.
 */
#include "host/editor/styling.h"

#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/editor/text/blocks.h"
#include "host/editor/text/lexer.h"

namespace host {
namespace {

constexpr int kBlockGuideMarginWidth = 14;

constexpr std::pair<AppearanceKind, CodeStyle> kWordStyles[] = {
    {kNormalText, CodeStyle::Plain},   {kCommands, CodeStyle::Command},  {kFunctions, CodeStyle::Function},
    {kComments, CodeStyle::Comment},   {kQuotedText, CodeStyle::String}, {kNumbers, CodeStyle::Number},
    {kOperators, CodeStyle::Operator}, {kLabels, CodeStyle::Label},      {kRoutineNames, CodeStyle::RoutineName},
    {kTodoNotes, CodeStyle::TodoNote},
};

// A look without a font of its own takes the code font, and text is bold or italic when either the
// look or the code font asks for it. Size and background are not touched here, so callers set them
// where they differ from the default style.
void SetStyleText(ui::CodeEditor editor, int style, const KindStyle& look)
{
    const ui::Font& font = g_EditorOptions.font;
    editor.SendPointer(sci::SCI_STYLESETFONT, style, (look.font.empty() ? font.name : look.font).c_str());
    editor.Send(sci::SCI_STYLESETFORE, style, look.foreground);
    editor.Send(sci::SCI_STYLESETBOLD, style, look.bold || (font.style & ui::kBold));
    editor.Send(sci::SCI_STYLESETITALIC, style, look.italic || (font.style & ui::kItalic));
}

void ApplyMarginColours(ui::CodeEditor editor, const KindStyle& margin)
{
    editor.Send(sci::SCI_STYLESETFORE, sci::STYLE_LINENUMBER, margin.foreground);
    editor.Send(sci::SCI_STYLESETBACK, sci::STYLE_LINENUMBER, margin.background);
    editor.Send(sci::SCI_STYLESETFORE, sci::STYLE_INDENTGUIDE, margin.foreground);
    editor.Send(sci::SCI_SETFOLDMARGINCOLOUR, true, margin.background);
    editor.Send(sci::SCI_SETFOLDMARGINHICOLOUR, true, margin.background);
    editor.Send(sci::SCI_MARKERSETBACK, kErrorMarker, margin.background);
}

void ApplyTipStyle(ui::CodeEditor editor, const KindStyle& tip)
{
    SetStyleText(editor, sci::STYLE_CALLTIP, tip);
    editor.Send(sci::SCI_STYLESETBACK, sci::STYLE_CALLTIP, tip.background);
    editor.Send(sci::SCI_CALLTIPUSESTYLE);
    editor.Send(sci::SCI_CALLTIPSETFORE, tip.foreground);
    editor.Send(sci::SCI_CALLTIPSETBACK, tip.background);
}

} // namespace

void StyleEditorUpTo(int position)
{
    // The styled part may end in the middle of a line, so work goes back to the start of that
    // line, where LineLexer has to begin.
    const int first = LineAt(Sci(sci::SCI_GETENDSTYLED));
    const int last = LineAt(position);
    std::string styles;
    for (int line = first; line <= last; ++line) {
        const int start = LineStart(line);
        // The length includes the line end. The tokens cover every byte, so styles gets one entry
        // for each byte and the next line's entries fall in the right place.
        LineLexer lexer(GetEditorChars(start, start + Sci(sci::SCI_LINELENGTH, line)));
        while (const Token token = lexer.Next())
            styles.append(token.text.size(), static_cast<char>(token.style));
    }
    Sci(sci::SCI_STARTSTYLING, LineStart(first));
    ui::kCodeEditor.SendPointer(sci::SCI_SETSTYLINGEX, styles.size(), styles.data());
}

void RestyleAllLines()
{
    // Marks everything from the first line on as out of date; the rest is asked for as it comes into view.
    Sci(sci::SCI_COLOURISE, 0, 0);
}

void ApplyCodeStyles(ui::CodeEditor editor, const CodeAppearance& appearance)
{
    SetStyleText(editor, sci::STYLE_DEFAULT, {.foreground = appearance[kNormalText].foreground});
    editor.Send(sci::SCI_STYLESETSIZE, sci::STYLE_DEFAULT, g_EditorOptions.font.points);
    editor.Send(sci::SCI_STYLESETBACK, sci::STYLE_DEFAULT, appearance[kBackground].background);
    // Copies the default style over all others. The default must be complete before this, and the
    // special styles must come after it or they would be wiped out.
    editor.Send(sci::SCI_STYLECLEARALL);

    for (const auto& [kind, style] : kWordStyles) {
        SetStyleText(editor, static_cast<int>(style), appearance[kind]);
        editor.Send(sci::SCI_STYLESETCASE, static_cast<int>(style), static_cast<int>(appearance[kind].letter_case));
    }
    ApplyMarginColours(editor, appearance[kLineNumbers]);
    ApplyTipStyle(editor, appearance[kHoverTip]);
    editor.Send(sci::SCI_MARKERSETBACK, kRunLineMarker, appearance[kTraceLine].background);
    editor.Send(sci::SCI_MARKERSETBACK, kBreakpointLineMarker, appearance[kBreakpointLine].background);
    editor.Send(sci::SCI_SETSELFORE, false);
    editor.Send(sci::SCI_SETSELBACK, true, appearance[kSelectedText].background);
    editor.Send(sci::SCI_SETCARETFORE, appearance[kNormalText].foreground);
    // The width is measured in the line number style, so this follows the font settings.
    SetLineNumberWidth(editor);
}

void SetLineNumberWidth(ui::CodeEditor editor)
{
    editor.Send(sci::SCI_SETMARGINWIDTHN, kLineNumberMargin,
                editor.SendPointer(sci::SCI_TEXTWIDTH, sci::STYLE_LINENUMBER, "_99999"));
}

void ApplyCodeFont()
{
    ApplyCodeStyles(ui::kCodeEditor, g_CodeAppearance);
    Sci(sci::SCI_SETMOUSEDWELLTIME,
        g_EditorOptions.hover_values ? g_EditorOptions.hover_delay_ms : sci::SC_TIME_FOREVER);
}

void ApplyBlockGuideSetting()
{
    const bool on = g_EditorOptions.block_guides;
    Sci(sci::SCI_SETINDENTATIONGUIDES, on ? sci::SC_IV_LOOKBOTH : sci::SC_IV_NONE);
    // Width 0 hides the margin. When the guides are off, UpdateBlockGuides returns at once and the
    // old fold levels stay until the guides are turned on and scanned again.
    Sci(sci::SCI_SETMARGINWIDTHN, kBlockGuideMargin, on ? kBlockGuideMarginWidth : 0);
    UpdateBlockGuides();
}

// The guides are the editor's fold marks, although nothing ever folds.
void UpdateBlockGuides()
{
    if (!g_EditorOptions.block_guides)
        return;
    // The depth shares its number with flag bits. 0xFFF - 0x400 leaves room for 3071 levels, and a
    // greater depth would spill into the flags.
    constexpr int kMaxDepth = sci::SC_FOLDLEVELNUMBERMASK - sci::SC_FOLDLEVELBASE;
    int line = 0;
    for (const GuideLevel& guide : ScanGuideLevels(GetEditorChars())) {
        // A line at depth 2 that opens a block gets 0x400 + 2 + 0x2000 = 0x2402.
        const int level = sci::SC_FOLDLEVELBASE + std::min(guide.depth, kMaxDepth) +
                          (guide.is_header ? sci::SC_FOLDLEVELHEADERFLAG : 0);
        // Setting a level makes the editor report a change, so lines that already have the right
        // one are left alone.
        if (Sci(sci::SCI_GETFOLDLEVEL, line) != level)
            Sci(sci::SCI_SETFOLDLEVEL, line, level);
        ++line;
    }
}

} // namespace host
