/*
 * Sets up the Scintilla control of the code window and answers its notifications. OnTextModified
 * updates the modified flag and the marks at once, but only notes the rest in g_text_changed and
 * g_LastEditedLine; CatchUpWithEdits picks these up on the next tick. SetEditorText goes round
 * that path: it silences the notifications through g_SettingEditorText and does the follow-up work
 * itself at the end. Whether the program counts as modified is decided by comparing the text with
 * a saved copy, not by counting edits.
 */
#include "host/editor/code_editor.h"

#include "common/text/split.h"
#include "host/editor/aids/name_case.h"
#include "host/editor/aids/typing.h"
#include "host/editor/context_menu.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/frontend.h"
#include "host/editor/margin.h"
#include "host/editor/markers.h"
#include "host/editor/styling.h"
#include "host/editor/text/lexer.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/program_document.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"

#include <utility>

namespace host {
namespace {

constexpr int kIndentWidth = 2;
constexpr int kMarkerMarginWidth = 16;

// The text that the file holds. Without a value no text can match, so the program stays modified
// until the next save; the empty string lets an empty editor start as unmodified.
std::optional<std::string> g_SavedProgramText = "";
// True while SetEditorText swaps the program, so that OnTextModified doesn't take the swap for
// typing.
bool g_SettingEditorText = false;

// What the next tick has to catch up with. Whole-program scans wait for it, so that a key stroke stays cheap.
bool g_text_changed = false;
// Counts from 0, with -1 for no line. The line waits here until the caret leaves it, and is then
// tidied.
int g_LastEditedLine = -1;
// Starts at a line that can't exist, so the first tick counts as a caret move.
int g_last_caret_line = -1;

void UpdateModifiedFlag()
{
    // The lengths are compared first, which settles most edits without fetching and comparing the
    // whole text.
    const bool is_saved = g_SavedProgramText && std::ssize(*g_SavedProgramText) == Sci(sci::SCI_GETLENGTH) &&
                          *g_SavedProgramText == GetEditorChars();
    // The exchange gives the old modified flag. If that equals is_saved, the flag has just
    // flipped: old false and is_saved false means unmodified became modified. Only then is the
    // title updated.
    if (std::exchange(g_ProgramModified, !is_saved) == is_saved)
        UpdateMainTitle();
}

void OnTextModified(const ui::EditorNotification& change)
{
    if (g_SettingEditorText || !(change.flags & (sci::SC_MOD_INSERTTEXT | sci::SC_MOD_DELETETEXT)))
        return;
    // Stands before the IsRespelling check because a respelling alters the text as well, and so
    // can make it differ from the saved copy.
    UpdateModifiedFlag();
    if (IsRespelling())
        return;
    // Editor lines count from 0 and error marks from 1. Inserting two line ends at line index 4
    // clears marks 5 to 7; a deletion gives a negative lines_added, which counts as 0, so only the
    // line itself is cleared.
    const int first_line = LineAt(change.position) + 1;
    ClearErrorMarksOf(first_line, first_line + std::max(change.lines_added, 0));
    g_text_changed = true;
    NoteTextChanged();
    ForgetContextMenuLine();
    // Tidying a line that Undo has just put back would cancel the Undo, and lose what Redo could restore.
    g_LastEditedLine = change.flags & sci::SC_PERFORMED_USER ? LineAt(change.position) : -1;
    // Paused inside a FUNCTION, the run holds the lines that it stands in, so it goes on with the old text.
    if (CurrentRun().IsPaused() && CurrentEngine().RunsLinesAsTheyWere()) {
        MarkPendingEdit(LineAt(change.position) + 1);
        SetStatusText("Code changes are picked up when the program next stops outside the FUNCTION: the marked lines "
                      "run as they were until then");
    }
}

// The editor is read-only while a run holds the program; a key stroke then says why, rather than nothing.
void ExplainReadOnlyEditor()
{
    if (const std::string_view why = CurrentRun().WhyTextIsFixed(); !why.empty())
        SetStatusText(why);
}

void OnCodeEditorNotify(const ui::EditorNotification& notification)
{
    using Kind = ui::EditorNotification::Kind;
    switch (notification.kind) {
    case Kind::StyleNeeded: return StyleEditorUpTo(notification.position);
    case Kind::CharAdded: return OnCharacterTyped(notification.character);
    case Kind::Modified: return OnTextModified(notification);
    case Kind::MarginClick: return OnMarginClick(notification);
    case Kind::DwellStart: return ShowHoverValueTip(notification.position);
    case Kind::DwellEnd: Sci(sci::SCI_CALLTIPCANCEL); return;
    // The line numbers grow with the zoom, so their margin has to be measured again.
    case Kind::Zoom: g_EditorOptions.zoom = Sci(sci::SCI_GETZOOM); return SetLineNumberWidth(ui::kCodeEditor);
    // Scintilla sends this when the user tries to change read-only text. Protected text gets a
    // question, anything else an explanation.
    case Kind::ModifyAttemptReadOnly:
        if (IsEditorTextProtected())
            ConfirmEditingProtectedText();
        else
            ExplainReadOnlyEditor();
        return;
    default: return;
    }
}

// Runs on every tick, so each part first checks a cheap condition and an idle editor costs little.
void CatchUpWithEdits()
{
    // The marks stay while an active run still has edits to take in. HasPendingEditMarks is asked
    // first, which spares the fetching and checking of the text when there is nothing to clear.
    if (HasPendingEditMarks() && (!CurrentRun().IsActive() || !CurrentEngine().HasEditsToTakeIn(GetEditorText())))
        ClearPendingEditMarks();
    const int caret_line = CaretLine();
    // Both exchanges run before any condition, so each change is seen by exactly one tick.
    const bool caret_moved = std::exchange(g_last_caret_line, caret_line) != caret_line;
    const bool text_changed = std::exchange(g_text_changed, false);
    if (text_changed) {
        RefreshDeclaredNames();
        UpdateBlockGuides();
    }
    // A line is left alone while the caret is on it, so words don't change under the typist. The
    // exchange empties g_LastEditedLine before TidyLineCase starts, so the line isn't tidied again
    // on the next tick.
    if (g_LastEditedLine >= 0 && g_LastEditedLine != caret_line)
        TidyLineCase(std::exchange(g_LastEditedLine, -1));
    if (text_changed || caret_moved)
        FollowChangedDeclarations();
}

void ApplyWordWrapSetting()
{
    Sci(sci::SCI_SETWRAPMODE, g_EditorOptions.word_wrap ? sci::SC_WRAP_WORD : sci::SC_WRAP_NONE);
}

void SetUpMargins()
{
    Sci(sci::SCI_SETMARGINTYPEN, kLineNumberMargin, sci::SC_MARGIN_NUMBER);
    Sci(sci::SCI_SETMARGINMASKN, kLineNumberMargin, 0);
    Sci(sci::SCI_SETMARGINTYPEN, kMarkerMargin, sci::SC_MARGIN_SYMBOL);
    Sci(sci::SCI_SETMARGINWIDTHN, kMarkerMargin, kMarkerMarginWidth);
    // A margin draws only the markers in its mask, so a new icon for this margin must be added
    // here as well.
    Sci(sci::SCI_SETMARGINMASKN, kMarkerMargin,
        1 << kBreakpointMarker | 1 << kRunArrowMarker | 1 << kErrorMarker | 1 << kPendingEditMarker);
    Sci(sci::SCI_SETMARGINTYPEN, kBlockGuideMargin, sci::SC_MARGIN_SYMBOL);
    Sci(sci::SCI_SETMARGINMASKN, kBlockGuideMargin, sci::SC_MASK_FOLDERS);
    // Scintilla reports clicks only for sensitive margins; without this OnMarginClick would not be
    // called.
    for (const int margin : {kLineNumberMargin, kMarkerMargin, kBlockGuideMargin})
        Sci(sci::SCI_SETMARGINSENSITIVEN, margin, true);
}

void SetUpTextLayout()
{
    // With the container as lexer, Scintilla does no colouring itself and sends StyleNeeded for
    // text that is about to be shown.
    Sci(sci::SCI_SETLEXER, sci::SCLEX_CONTAINER);
    Sci(sci::SCI_SETCODEPAGE, sci::SC_CP_UTF8);
    // Matches the line ends that SetEditorText puts in, so that typed and loaded lines end alike.
    Sci(sci::SCI_SETEOLMODE, sci::SC_EOL_CRLF);
    Sci(sci::SCI_SETTABWIDTH, kIndentWidth);
    Sci(sci::SCI_SETINDENT, kIndentWidth);
    Sci(sci::SCI_SETUSETABS, false);
    Sci(sci::SCI_SETTABINDENTS, true);
    Sci(sci::SCI_SETBACKSPACEUNINDENTS, true);
    Sci(sci::SCI_SETWRAPVISUALFLAGS, sci::SC_WRAPVISUALFLAG_END | sci::SC_WRAPVISUALFLAG_MARGIN);
    Sci(sci::SCI_SETWRAPINDENTMODE, sci::SC_WRAPINDENT_INDENT);
    Sci(sci::SCI_SETWRAPSTARTINDENT, kIndentWidth);
    // The horizontal scroll bar appears only once a line needs it.
    Sci(sci::SCI_SETSCROLLWIDTH, 1);
    Sci(sci::SCI_SETSCROLLWIDTHTRACKING, true);
}

// Applies the options as they stand, so saved settings must have been read by now. The keyword map
// is built before the fonts and styles are applied. Toggles without a handler need no action here,
// as their options are read where they are used.
void SetupCodeEditor()
{
    ui::kCodeEditor.OnNotify(OnCodeEditorNotify);
    ui::kCodeEditor.FilterMouse(FilterEditorMouse);
    ui::kCodeEditor.FilterTyping(TypeWithAids);
    BuildKeywordStyleMap();
    SetUpTextLayout();
    SetUpMargins();
    DefineCodeMarkers();
    Sci(sci::SCI_SETZOOM, g_EditorOptions.zoom);
    ApplyCodeFont();
    ApplyWordWrapSetting();
    ApplyBlockGuideSetting();

    ui::OnToggle(ui::Command::WordWrap, g_EditorOptions.word_wrap, ApplyWordWrapSetting);
    ui::OnToggle(ui::Command::AutoCaps, g_EditorOptions.auto_caps);
    ui::OnToggle(ui::Command::AutoComplete, g_EditorOptions.auto_complete);
    ui::OnToggle(ui::Command::AutoClose, g_EditorOptions.auto_close);
    ui::OnToggle(ui::Command::AutoIndent, g_EditorOptions.auto_indent);
    ui::OnToggle(ui::Command::VariableCase, g_EditorOptions.variable_case);
    ui::OnToggle(ui::Command::BlockGuides, g_EditorOptions.block_guides, ApplyBlockGuideSetting);
    ui::OnCommand(ui::Command::CapitaliseKeywordsNow, CapitaliseAllKeywords);
    ui::OnTick(ui::FastTick::Editor, CatchUpWithEdits);
}

void BindSettings(ui::Settings& settings)
{
    EditorOptions& options = g_EditorOptions;
    settings.Group("Options")
        .BindFont("", options.font)
        .Bind("WordWrap", options.word_wrap)
        .Bind("AutoCaps", options.auto_caps)
        .Bind("AutoComplete", options.auto_complete)
        .Bind("AutoClose", options.auto_close)
        .Bind("AutoIndent", options.auto_indent)
        .Bind("VarCase", options.variable_case)
        .Bind("BlockGuides", options.block_guides);

    ui::SettingsGroup appearance = settings.Group("Appearance");
    // The stored name holds the number of the kind, so reordering AppearanceKind would hand saved
    // styles to the wrong kinds.
    for (int kind = 0; kind < kAppearanceKindCount; ++kind) {
        // A style is stored as text: the present style is formatted, bound, and parsed back. The
        // parse relies on Bind having put any stored value into this local string straight away.
        std::string text = FormatKindStyle(g_CodeAppearance[kind]);
        appearance.Bind("Kind" + std::to_string(kind), text);
        ParseKindStyle(text, g_CodeAppearance[kind]);
    }
    appearance.Bind("Zoom", options.zoom, -10, 20)
        .Bind("HoverValues", options.hover_values)
        .Bind("HoverDelay", options.hover_delay_ms, kMinHoverDelayMs, kMaxHoverDelayMs);
}

const ui::Feature kFeature({.settings = BindSettings, .start = SetupCodeEditor});

} // namespace

void SetEditorText(std::string_view text)
{
    // Scintilla ignores changes to read-only text, so the state is lifted for the swap and put
    // back afterwards.
    const bool was_read_only = IsEditorReadOnly();
    g_SettingEditorText = true;
    Sci(sci::SCI_SETREADONLY, false);
    Sci(sci::SCI_CLEARALL);
    // With -1 Scintilla removes the markers of every number.
    Sci(sci::SCI_MARKERDELETEALL, -1);
    ReplaceRange(0, 0, common::WithLineEnds(text, "\r\n"));
    // Otherwise Undo could bring back the previous program.
    Sci(sci::SCI_EMPTYUNDOBUFFER);
    Sci(sci::SCI_SETREADONLY, was_read_only);
    // Width tracking only ever widens, so without this a long line in the old program would leave
    // its scroll bar behind.
    Sci(sci::SCI_SETSCROLLWIDTH, 1);
    GoToLine(0);
    g_SettingEditorText = false;

    // These notes refer to lines of the old text. Left in place, they would make the next tick
    // tidy an unrelated line.
    g_text_changed = false;
    g_LastEditedLine = -1;
    g_HighlightedLine = 0;
    ForgetContextMenuLine();
    AdoptDeclaredNames();
    UpdateBlockGuides();
    // The notifications were ignored during the swap, so the flag is still that of the old text.
    // Loading doesn't itself count as saving; that takes MarkEditorTextSaved.
    UpdateModifiedFlag();
}

void MarkEditorTextSaved()
{
    g_SavedProgramText = GetEditorChars();
    UpdateModifiedFlag();
}

void MarkEditorTextUnsaved()
{
    g_SavedProgramText.reset();
    UpdateModifiedFlag();
}

void OnBoardKeywordsChanged()
{
    // The map comes first, because restyling has to see the new keywords.
    BuildKeywordStyleMap();
    AdoptDeclaredNames();
    RestyleAllLines();
}

} // namespace host
