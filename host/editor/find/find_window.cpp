// The Find/Replace window, and Find Next and Find Previous, which also work while it is closed.
#include "common/text/encoding.h"
#include "host/editor/editor_text.h"
#include "host/editor/find/search.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"

#include <ranges>

namespace host {
namespace {

using ui::Command;

constexpr ui::Window kWindow{ui::HostWindowId::FindReplace};
constexpr ui::Label kFindLabel{kWindow, 26};
constexpr ui::Combo kFindText{kWindow, 27};
constexpr ui::Combo kReplaceText{kWindow, 29};
constexpr ui::CheckBox kMatchCase{kWindow, 30};
constexpr ui::CheckBox kWholeWords{kWindow, 31};
constexpr ui::Button kFindNext{kWindow, 32};
constexpr ui::Button kFindPrevious{kWindow, 33};
constexpr ui::Button kReplace{kWindow, 34};
constexpr ui::Button kReplaceAll{kWindow, 35};
constexpr ui::Button kClose{kWindow, 36};
constexpr ui::Label kMessage{kWindow, 37};
constexpr ui::CheckBox kReplaceMode{kWindow, 38};
constexpr ui::Container kOptionsFrame{kWindow, 39};
constexpr ui::CheckBox kInSelection{kWindow, 40};
constexpr ui::CheckBox kSkipComments{kWindow, 41};
constexpr ui::CheckBox kSkipStrings{kWindow, 42};
constexpr ui::CheckBox kAutoWrap{kWindow, 43};

constexpr char kTitle[] = "Find/Replace";
constexpr size_t kHistoryLimit = 15;
constexpr size_t kLongestSelectedText = 199; // a longer selection is a place to search, not a text to search for

enum class Direction { Forwards, Backwards };

struct FindOptions {
    Search search;
    std::string replacement;
    bool replace_mode = false;
    bool auto_wrap = true;
    bool in_selection = false;
    TextRange selection; // as it was when the window was opened
    std::vector<std::string> find_history;
    std::vector<std::string> replace_history;
};

FindOptions g_FindOptions;

TextRange EditorSelection()
{
    return {Sci(sci::SCI_GETSELECTIONSTART), Sci(sci::SCI_GETSELECTIONEND)};
}

// Both ends are cut to the present length, because the text may have shrunk since the selection
// was saved: 100 to 500 in a text of 300 bytes becomes 100 to 300.
TextRange SearchRange()
{
    const int length = Sci(sci::SCI_GETLENGTH);
    const TextRange& saved = g_FindOptions.selection;
    return g_FindOptions.in_selection ? TextRange{std::min(saved.start, length), std::min(saved.end, length)}
                                      : TextRange{0, length};
}

// Copies the two text boxes into the options. Without the window the last values stay, which lets
// a search run while it is closed. The tick boxes are not read here, as each was given its own
// field in CreateContent.
void ReadFindReplaceOptions()
{
    if (!kWindow.Exists())
        return;
    g_FindOptions.search.text = kFindText.Text();
    g_FindOptions.replacement = kReplaceText.Text();
}

// Moves the entry to the front, so a repeated search is listed once. `entry` must not refer to an
// element of `history`, since the erase would change it during the call. One pop_back is enough
// because a call adds at most one entry.
void PushHistory(std::vector<std::string>& history, const std::string& entry, ui::Combo combo)
{
    if (entry.empty())
        return;
    std::erase(history, entry);
    history.insert(history.begin(), entry);
    if (history.size() > kHistoryLimit)
        history.pop_back();
    combo.SetEntries(history);
}

void ReportNoMatch(Direction direction)
{
    if (g_FindOptions.auto_wrap) {
        kMessage.SetText("Text not found...");
        SetStatusText("Find: \"" + g_FindOptions.search.text + "\" not found");
        return;
    }
    kMessage.SetText("Text not found... (no more matches this way; tick AutoWrap to go round)");
    SetStatusText(direction == Direction::Backwards
                      ? "Find: no more matches before this point (tick AutoWrap to go round)"
                      : "Find: no more matches to the end (tick AutoWrap to go round)");
}

// Searches from the selection towards one end of the range and, if that fails with AutoWrap on,
// through the whole range from its other end. The second search can therefore come back to the
// match that is already selected, when it is the only one.
void FindNext(Direction direction)
{
    ReadFindReplaceOptions();
    const Search& search = g_FindOptions.search;
    if (search.text.empty())
        return SetStatusText("Find: nothing to search for");
    PushHistory(g_FindOptions.find_history, search.text, kFindText);

    const TextRange range = SearchRange();
    const bool forwards = direction == Direction::Forwards;
    const int first = forwards ? range.start : range.end;
    const int last = forwards ? range.end : range.start;
    // Starting behind the selection when going forwards, and before it when going backwards, steps
    // over the match that the last search selected.
    const int here = forwards ? EditorSelection().end : EditorSelection().start;
    // While the range itself is still selected, a forward search would begin at its end: for 100
    // to 200 it would run from 200 to 200 and find nothing. It begins at 100 instead, and a
    // backward one at 200.
    const bool starts_afresh = !range.Contains(here) || (g_FindOptions.in_selection && EditorSelection() == range);

    std::optional<TextRange> match = search.FindInRange(starts_afresh ? first : here, last);
    const bool wraps = !match && g_FindOptions.auto_wrap;
    if (wraps)
        match = search.FindInRange(first, last);
    if (!match)
        return ReportNoMatch(direction);

    SelectRange(match->start, match->end);
    kMessage.SetText("");
    SetStatusText(wraps ? "Find: wrapped round to the other end"
                        : "Find: line " + std::to_string(LineAt(match->start) + 1));
}

// The common start of Replace and Replace All. False means that nothing may be changed; the
// histories are touched only after all the checks have passed.
bool BeginReplacing(const std::string& command_name)
{
    ReadFindReplaceOptions();
    if (g_FindOptions.search.text.empty() || !g_FindOptions.replace_mode)
        return false;
    if (IsEditorReadOnly()) {
        SetStatusText(command_name + ": stop or pause the program first");
        return false;
    }
    PushHistory(g_FindOptions.find_history, g_FindOptions.search.text, kFindText);
    PushHistory(g_FindOptions.replace_history, g_FindOptions.replacement, kReplaceText);
    return true;
}

// Returns where the replacement stands.
TextRange ReplaceMatch(TextRange match)
{
    ReplaceRange(match.start, match.end, g_FindOptions.replacement);
    const TextRange replaced{match.start, match.start + static_cast<int>(g_FindOptions.replacement.size())};
    // Keeps the saved selection around the same text. With 100 to 200 saved, putting 8 bytes in
    // place of the match 120 to 125 gives 120 to 128 and moves the saved end to 203.
    TextRange& saved = g_FindOptions.selection;
    if (saved.Contains(match.start) && saved.Contains(match.end))
        saved.end += replaced.end - match.end;
    return replaced;
}

// Replaces only when the selection is itself a match, and then looks for the next one. So a first
// press may merely find, and the second replaces.
void ReplaceCurrentMatch()
{
    if (!BeginReplacing("Replace"))
        return;
    // Searching just the selected range applies the case, word, comment and string options to it
    // as well. An empty selection gives no match.
    if (const TextRange selection = EditorSelection();
        g_FindOptions.search.FindInRange(selection.start, selection.end) == selection) {
        const UndoStep step;
        const TextRange replaced = ReplaceMatch(selection);
        SelectRange(replaced.start, replaced.end);
    }
    FindNext(Direction::Forwards);
}

void ReplaceAll()
{
    if (!BeginReplacing("Replace All"))
        return;
    // Found first and replaced from the end, so that no replacement can make or hide a match.
    const std::vector<TextRange> matches = g_FindOptions.search.FindAll(SearchRange());
    // Going from the last match to the first also keeps the positions still to be handled valid:
    // with matches at 10 and 50, a longer text put in at 50 leaves the one at 10 where it was.
    const UndoStep step;
    for (const TextRange& match : std::views::reverse(matches))
        ReplaceMatch(match);

    const std::string outcome = std::to_string(matches.size()) + " replaced";
    SetStatusText("Replace All: " + outcome);
    kWindow.SetTitle(kTitle + ("  -  " + outcome));
}

// Runs when the window is shown, when the replace mode changes and on the editor's tick while the
// window exists. The selection box is enabled only if TakeSelection saved a range, as there would
// be nothing to search in otherwise.
void UpdateFindReplaceButtons()
{
    const bool may_replace = g_FindOptions.replace_mode && !IsEditorReadOnly();
    kReplaceText.Enable(g_FindOptions.replace_mode);
    kReplace.Enable(may_replace);
    kReplaceAll.Enable(may_replace);
    kInSelection.Enable(!g_FindOptions.selection.IsEmpty());
}

void OnReplaceModeChanged()
{
    UpdateFindReplaceButtons();
    if (g_FindOptions.replace_mode)
        kReplaceText.Focus();
}

// The boxes must be read before Destroy takes them away. Clearing in_selection lets Find Next
// search the whole text again while the window is closed.
void CloseFindReplaceWindow()
{
    ReadFindReplaceOptions();
    kWindow.Destroy();
    g_FindOptions.in_selection = false;
    FocusCodeEditor();
}

ui::Item CreateContent()
{
    FindOptions& options = g_FindOptions;
    return ui::Column({
        ui::Grid(2, {kFindLabel.Create("Search for:"), kFindText.CreateEditable(options.find_history).Grow(),
                     kReplaceMode.CreateFor("Replace with:", options.replace_mode, OnReplaceModeChanged),
                     kReplaceText.CreateEditable(options.replace_history, options.replacement).Grow()}),
        kOptionsFrame.CreateFrame(
            "", ui::Grid(2, {kMatchCase.CreateFor("Case Sensitive", options.search.match_case),
                             kSkipComments.CreateFor("Don't search in Comments", options.search.skip_comments),
                             kWholeWords.CreateFor("Whole Words only", options.search.whole_words),
                             kSkipStrings.CreateFor("Don't search in Strings", options.search.skip_strings),
                             kInSelection.CreateFor("Search inside Selection only", options.in_selection),
                             kAutoWrap.CreateFor("AutoWrap at end of file", options.auto_wrap)})),
        ui::Row({kFindNext.CreateDefault("Find Next").OnClick([] { FindNext(Direction::Forwards); }),
                 kFindPrevious.Create("Find Previous").OnClick([] { FindNext(Direction::Backwards); }),
                 kReplace.Create("Replace").OnClick(ReplaceCurrentMatch),
                 kReplaceAll.Create("Replace All").OnClick(ReplaceAll), ui::Stretch(),
                 kClose.Create("Close").OnClick(CloseFindReplaceWindow)}),
        kMessage.Create().WithColours({200, 0, 0}, ui::kTransparent),
    });
}

void CreateFindReplaceWindow()
{
    static constexpr ui::Shortcut kShortcuts[] = {{ui::Key::Return, Command::FindReplaceReturn},
                                                  {ui::Key::Escape, Command::FindReplaceEscape},
                                                  {ui::Key::F3, Command::FindNext},
                                                  {ui::Shift(ui::Key::F3), Command::FindPrevious}};
    kWindow.Create(kTitle, {560, 218}, ui::WindowStyle::SmallTool, CreateContent());
    kWindow.AddShortcuts(kShortcuts);
    kWindow.OnClose(CloseFindReplaceWindow);
    // Places the window near the upper right corner of the main window, with x held at 0 or more:
    // a right edge at 1000 gives x 400, and one at 500 gives 0 rather than -100.
    const ui::Rect owner = ui::kMainWindow.Bounds();
    kWindow.Move({std::max(owner.Right() - 600, 0), owner.y + 90});
}

// A selection that spans lines or is too long becomes the range to search and leaves the search
// text alone. A short one becomes the search text and clears the saved range. With nothing
// selected, the former search text stays.
void TakeSelection()
{
    const TextRange selection = EditorSelection();
    const std::string_view text = GetEditorChars(selection.start, selection.end);
    const bool is_place =
        text.find_first_of("\r\n") != std::string_view::npos || common::ToUtf16(text).size() > kLongestSelectedText;
    if (!is_place && !text.empty())
        g_FindOptions.search.text = text;
    g_FindOptions.selection = is_place ? selection : TextRange{};
    g_FindOptions.in_selection = is_place;
}

// The boxes are read first so that text typed into an open window survives, unless TakeSelection
// puts the selected text in its place. Setting the title also removes the count that Replace All
// left there.
void ShowFindReplaceWindow()
{
    ReadFindReplaceOptions();
    TakeSelection();
    if (!kWindow.Exists())
        CreateFindReplaceWindow();
    kWindow.SetTitle(kTitle);
    kFindText.SetText(g_FindOptions.search.text);
    kInSelection.SetTicked(g_FindOptions.in_selection);
    UpdateFindReplaceButtons();
    kWindow.Activate();
    kFindText.Focus();
    kFindText.SelectAll();
}

// Asks for a text only when none is known and the window is closed; an open window is left to
// FindNext, which reads its box.
void FindAgain(Direction direction)
{
    if (g_FindOptions.search.text.empty() && !kWindow.Exists())
        ShowFindReplaceWindow();
    else
        FindNext(direction);
}

// The search text, the replacement, the replace mode and in_selection are not bound, so they begin
// at their defaults in a new session.
void BindSettings(ui::Settings& settings)
{
    settings.Group("CodeWindow")
        .BindList("FindHistory", g_FindOptions.find_history, '\t', kHistoryLimit)
        .BindList("ReplaceHistory", g_FindOptions.replace_history, '\t', kHistoryLimit)
        .Bind("FindCase", g_FindOptions.search.match_case)
        .Bind("FindWholeWords", g_FindOptions.search.whole_words)
        .Bind("FindNoComments", g_FindOptions.search.skip_comments)
        .Bind("FindNoStrings", g_FindOptions.search.skip_strings)
        .Bind("FindAutoWrap", g_FindOptions.auto_wrap);
}

void Start()
{
    ui::OnCommand(Command::FindReplace, ShowFindReplaceWindow);
    ui::OnCommand(Command::FindNext, [] { FindAgain(Direction::Forwards); });
    ui::OnCommand(Command::FindPrevious, [] { FindAgain(Direction::Backwards); });
    ui::OnCommand(Command::FindReplaceReturn, [] { FindNext(Direction::Forwards); });
    ui::OnCommand(Command::FindReplaceEscape, CloseFindReplaceWindow);
    // A run that starts or ends changes whether the text may be replaced.
    ui::OnTick(ui::FastTick::Editor, [] {
        if (kWindow.Exists())
            UpdateFindReplaceButtons();
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace
} // namespace host
