/*
 * Types, clicks and runs commands in the started application, then compares the editor's text,
 * markers and fold levels, the dialogs and the status bar with what is expected. Text comes in
 * through SetProgram, or through Type where the editor's own additions matter, and Settle or
 * RunUntil lets delayed work finish before the result is read. Scintilla messages give undo, the
 * caret, markers and fold levels directly. The directive test alone needs no application, and two
 * tests ask the engine scan whether a drawing program can go to the core.
 */
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/engine/engine.h"
#include "host/devices/models/pins.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/include_map.h"
#include "tests/app/support/app_test.h"

#include <set>

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using ui::Command;
using ui::Key;
using ui::kMainWindow;

using Editor = test::AppTest;

// Lines count from 0 here and in PutCaret, while the status bar and the checker's report count
// from 1. The result is a copy, so it stays valid when the editor's text changes.
std::string Line(int line)
{
    return std::string(host::GetEditorLine(line));
}

// The column is simply added to the line's start, so one beyond the line's end lands in a later
// line.
void PutCaret(int line, int column)
{
    ui::kCodeEditor.Send(ui::sci::SCI_GOTOPOS, host::LineStart(line) + column);
}

TEST_F(Editor, TypingClosesTheLoopTheBracketAndTheQuoteAndUndoingAllOfItIsUnmodified)
{
    Start();
    Type(ui::kCodeEditor, "for i=1 to 3\nprint mid$(\"it's");
    Press(kMainWindow, Key::Down);
    Settle();
    EXPECT_EQ(host::GetEditorText(), "FOR i=1 TO 3\n  PRINT MID$(\"it's\")\nNEXT i");
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("untitled *"));

    // What the editor added by itself is in the undo history too, so emptying the history must
    // lead back to the unmodified text and take the star from the title.
    while (ui::kCodeEditor.Send(ui::sci::SCI_CANUNDO))
        ui::kCodeEditor.Send(ui::sci::SCI_UNDO);
    Settle();
    EXPECT_EQ(host::GetEditorText(), "");
    EXPECT_THAT(kMainWindow.Title(), testing::Not(HasSubstr("*")));
}

// A closing quote or bracket typed where the editor put one moves over it, and what the editor adds for a key (a
// closer, capitals, an indent, a block's end) goes with that key. Undo, pressed as often as it goes, shows only texts
// that the editor had while they were typed, and ends with none.
TEST_F(Editor, UndoTakesBackEachKeyWithWhatTheEditorAddedForItAndShowsOnlyTextThatWasThere)
{
    Start();
    for (const auto& [typed, shown] : {std::pair{"PRINT \"abc\"", "PRINT \"abc\""},
                                       std::pair{"print \"abc\" : x = len(a$)", "PRINT \"abc\" : x = LEN(a$)"},
                                       std::pair{"do\nprint(x)", "DO\n  PRINT(x)\nLOOP"}}) {
        SCOPED_TRACE(typed);
        SetProgram("");
        // The empty text counts as one that was there, because the last undo must arrive at it.
        std::set<std::string> had{""};
        for (const char key : std::string_view(typed)) {
            Type(ui::kCodeEditor, std::string(1, key));
            had.insert(host::GetEditorText());
        }
        Settle();
        EXPECT_EQ(host::GetEditorText(), shown);
        int undos = 0;
        // The limit ends the loop if undo never runs out, and the check for an empty text then
        // fails. It also makes undo take several keys at a time: the second text has 25 keys, more
        // than 20 single steps could take back.
        while (ui::kCodeEditor.Send(ui::sci::SCI_CANUNDO) && undos++ < 20) {
            Press(kMainWindow, ui::Ctrl('Z'));
            Settle();
            EXPECT_TRUE(had.contains(host::GetEditorText())) << "undo shows " << host::GetEditorText();
        }
        EXPECT_EQ(host::GetEditorText(), "");
    }
}

// The README's first program, typed key by key as the README says: without the leading blanks and without the LOOP,
// which the editor writes itself. It must end as the README shows it, and blink.
TEST_F(Editor, TheReadmesFirstProgramTypedAsItSaysBlinks)
{
    const std::string readme = test::GetFile(test::SourceFolder() / "README.md");
    const size_t first = readme.find("```basic\n", readme.find("## A first program"));
    // If the heading is missing, the inner find gives npos, the outer search from there finds
    // nothing either, and the test stops here.
    ASSERT_NE(first, std::string::npos);
    // The 9 is the length of the opening fence: three backticks, "basic" and the line end.
    const size_t start = first + 9;
    const std::string shown = readme.substr(start, readme.find("```", start) - start);
    ASSERT_THAT(readme.substr(0, first), HasSubstr("leaving out the leading blanks and the `LOOP`"));

    Start();
    for (const std::string& line : common::SplitLines(shown)) {
        const std::string_view typed = common::TrimLeft(line);
        if (typed != "LOOP")
            Type(ui::kCodeEditor, std::string(typed) + "\n");
    }
    Settle();
    std::string written;
    // The Enter after the last typed line leaves an empty line in the editor, so blank lines are
    // left out of the comparison.
    for (const std::string& line : common::SplitLines(host::GetEditorText())) {
        if (!common::Trim(line).empty())
            written += line + "\n";
    }
    EXPECT_EQ(written, shown);

    Press(kMainWindow, Key::F5);
    Settle();
    bool lit = false;
    bool dark = false;
    EXPECT_TRUE(RunUntil([&] {
        (host::g_PinState[25].level ? lit : dark) = true;
        return lit && dark && host::CurrentRun().IsActive();
    })) << Console();
    EXPECT_EQ(host::g_PinState[25].mode, host::PinMode::DigitalOut);
    Press(kMainWindow, ui::Shift(Key::F5));
    EXPECT_TRUE(RunUntilStopped());
}

TEST_F(Editor, CaseAidsLeaveTheItemsOfDataAlone)
{
    Start();
    // DIM sets the spelling that later uses take on: myvar$ becomes MyVar$ and red becomes Red. In
    // DATA the same word is an item and stays as typed, up to the colon that ends the statement.
    Type(ui::kCodeEditor, "dim Red, MyVar$\ndata on, off, red : print myvar$\nread red\n");
    Settle();
    EXPECT_EQ(Line(0), "DIM Red, MyVar$");
    EXPECT_EQ(Line(1), "DATA on, off, red : PRINT MyVar$");
    EXPECT_EQ(Line(2), "READ Red");
}

TEST_F(Editor, ATodoNoteComesAndGoesWithoutTouchingTheCode)
{
    Start();
    // The marker inside the string must not pass for a note, and the two blanks at the end must
    // survive adding and removing one.
    constexpr char kLine[] = "PRINT \"<<-- TODO not a note\" : a = 1  ";
    SetProgram(kLine);
    PutCaret(0, 3);
    ui::RunCommand(Command::RemoveTodoNote);
    EXPECT_EQ(Status(), "No TODO note on line 1");
    EXPECT_EQ(Line(0), kLine);

    Answer("tidy up");
    ui::RunCommand(Command::AddTodoNote);
    Settle();
    EXPECT_THAT(Line(0), HasSubstr("' <<-- TODO : tidy up - "));
    ui::RunCommand(Command::RemoveTodoNote);
    EXPECT_EQ(Line(0), kLine);
}

TEST_F(Editor, ReplaceAllCanSkipCommentsAndStringsAndIsOneUndo)
{
    Start();
    constexpr char kProgram[] = "count = 1 ' count\nPRINT \"count\"; count\n";
    SetProgram(kProgram);
    Choose(Command::FindReplace);
    constexpr ui::Combo kFindText{ui::HostWindowId::FindReplace, 27};
    constexpr ui::Combo kReplaceText{ui::HostWindowId::FindReplace, 29};
    constexpr ui::CheckBox kWholeWords{ui::HostWindowId::FindReplace, 31};
    constexpr ui::Button kReplaceAll{ui::HostWindowId::FindReplace, 35};
    constexpr ui::CheckBox kReplaceMode{ui::HostWindowId::FindReplace, 38};
    constexpr ui::CheckBox kSkipComments{ui::HostWindowId::FindReplace, 41};
    constexpr ui::CheckBox kSkipStrings{ui::HostWindowId::FindReplace, 42};
    EXPECT_THAT(ui::robot::FindClippedGadgets(ui::Window{ui::HostWindowId::FindReplace}), testing::IsEmpty());
    // A click toggles the box, so it is clicked only when it is not ticked yet.
    if (!kReplaceMode.IsTicked())
        Click(kReplaceMode);
    kFindText.SetText("count");
    kReplaceText.SetText("count2");
    for (const ui::CheckBox box : {kWholeWords, kSkipComments, kSkipStrings}) {
        if (!box.IsTicked())
            Click(box);
    }
    Click(kReplaceAll);
    EXPECT_EQ(host::GetEditorText(), "count2 = 1 ' count\nPRINT \"count\"; count2\n");
    ui::kCodeEditor.Send(ui::sci::SCI_UNDO);
    EXPECT_EQ(host::GetEditorText(), kProgram);
}

TEST_F(Editor, RespellingASubMakesItsCallsFollowInOneUndo)
{
    Start();
    SetProgram("DrawIt\nPRINT \"DrawIt\" ' DrawIt\nDrawit\nSUB DrawIt\nEND SUB\n");
    // In "SUB DrawIt" the name takes columns 4 to 9, so column 10 is its end and six Backspaces
    // remove just the name.
    PutCaret(3, 10);
    for (int i = 0; i < 6; ++i)
        Press(kMainWindow, Key::Backspace);
    Type(ui::kCodeEditor, "drawIT");
    Press(kMainWindow, Key::Up);
    // An earlier respelling may have left its own count in the status bar: wait for this one's.
    constexpr std::string_view kChanged = "2 calls changed to match the SUB / FUNCTION name (Edit > Undo puts them back)";
    EXPECT_TRUE(RunUntil([this, kChanged] { return Status() == kChanged; })) << Status();
    EXPECT_EQ(host::GetEditorText(), "drawIT\nPRINT \"DrawIt\" ' DrawIt\ndrawIT\nSUB drawIT\nEND SUB\n");
    // One undo puts both calls back but leaves the SUB line as it was typed, since the calls were
    // changed in a step of their own.
    ui::kCodeEditor.Send(ui::sci::SCI_UNDO);
    EXPECT_EQ(Line(0), "DrawIt");
    EXPECT_EQ(Line(3), "SUB drawIT");
}

TEST_F(Editor, TheCheckerMarksEachProblemAndRunAsksWhetherToGoOn)
{
    Start();
    SetProgram("OPTION EXPLICIT\nDIM a$\nPRINT \"open\nPRINT LEFT$(a$)\nGOTO nowhere\nb = 1\n");
    Choose(Command::CheckProgram);
    ASSERT_FALSE(dialogs.empty()) << Status();
    const std::string report = dialogs.back().text;
    // A line that is not found gives npos, the largest size_t. It either breaks the ascending
    // order or ends up last, where the check of order[3] catches it.
    const size_t order[] = {report.find("Line 3:"), report.find("Line 4:"), report.find("Line 5:"),
                            report.find("Line 6:")};
    EXPECT_TRUE(std::ranges::is_sorted(order) && order[0] != std::string::npos && order[3] != std::string::npos)
        << report;
    std::vector<int> marked;
    for (int line = 0; line < host::GetEditorLineCount(); ++line) {
        // SCI_MARKERGET returns a mask with one bit for each marker number, so other markers on
        // the line do not disturb the test.
        if (ui::kCodeEditor.Send(ui::sci::SCI_MARKERGET, line) & (1 << host::kErrorMarker))
            marked.push_back(line + 1);
    }
    EXPECT_THAT(marked, testing::ElementsAre(3, 4, 5, 6));

    Answer("No");
    host::g_ForceHostInterpreter = true;
    ui::RunCommand(Command::Run);
    Settle();
    EXPECT_THAT(dialogs.back().text, HasSubstr("Run anyway?"));
    EXPECT_FALSE(host::CurrentRun().IsActive());
}

TEST(Directives, ABlockOfCommentsEndsHoweverItsDirectiveIsSpaced)
{
    host::DirectiveState state;
    const std::pair<const char*, host::SourceLineKind> kLines[] = {
        {"#comment  start", host::SourceLineKind::Dropped},
        {"PRINT 1", host::SourceLineKind::Dropped},
        {"  #COMMENT   END", host::SourceLineKind::Dropped},
        {"PRINT 2", host::SourceLineKind::Code},
    };
    // The state passes from one line to the next, so the lines must be scanned in this order: the
    // first opens the block that the third closes. Both directive lines are dropped themselves.
    for (const auto& [line, kind] : kLines)
        EXPECT_EQ(host::ScanDirectiveLine(line, state), kind) << line;
}

TEST_F(Editor, AnIncludeNameCannotLeadOutOfTheDrives)
{
    Start();
    for (const char* name : {"../secret", "A:/../../etc/passwd", "B:../x.inc"})
        EXPECT_FALSE(host::LocateIncludeFile(name)) << name;
    // A plain name must still be accepted, or a function that refuses everything would pass.
    EXPECT_TRUE(host::LocateIncludeFile("lib"));
}

TEST_F(Editor, TheAppearanceWindowOffersWhatEachKindUses)
{
    Start();
    Choose(Command::CodeAppearance);
    EXPECT_THAT(ui::robot::FindClippedGadgets(ui::Window{ui::HostWindowId::CodeAppearance}), testing::IsEmpty());
    constexpr ui::List kKinds{ui::HostWindowId::CodeAppearance, 378};
    constexpr ui::Gadget kText{ui::HostWindowId::CodeAppearance, 380}, kBack{ui::HostWindowId::CodeAppearance, 382},
        kBold{ui::HostWindowId::CodeAppearance, 384}, kItalic{ui::HostWindowId::CodeAppearance, 385},
        kCapitals{ui::HostWindowId::CodeAppearance, 387}, kFont{ui::HostWindowId::CodeAppearance, 389};
    // Joins the names of the enabled gadgets in a fixed order, so that one comparison covers all
    // six and a failure shows which differ. A name brings its own blank, hence "text back " where
    // no font is offered.
    const auto offered = [&] {
        std::string names;
        for (const auto& [gadget, name] : {std::pair{kText, "text "},
                                           {kBack, "back "},
                                           {kBold, "bold "},
                                           {kItalic, "italic "},
                                           {kCapitals, "case "},
                                           {kFont, "font"}}) {
            if (gadget.IsEnabled())
                names += name;
        }
        return names;
    };
    const std::pair<int, const char*> kRows[] = {
        {0, "text bold italic case font"},  {9, "text back "}, {10, "back "}, {14, "text back bold italic font"},
        {15, "text bold italic case font"},
    };
    for (const auto& [row, names] : kRows) {
        Select(kKinds, row);
        EXPECT_EQ(offered(), names) << row;
    }
}

TEST_F(Editor, AProgramThatDrawsStaysOnTheHostWithoutAPanel)
{
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    // The scan returns the reason that keeps a program off the core, and an empty text when there
    // is none. A word in a string or a comment is no reason.
    EXPECT_EQ(host::ScanProgramForEngine("CIRCLE 10, 10, 5\n"), "uses CIRCLE");
    EXPECT_EQ(host::ScanProgramForEngine("PRINT \"CIRCLE\" ' CIRCLE\nREM CIRCLE\n"), "");
}

TEST_F(Editor, AProgramThatDrawsRunsOnTheCoreOfAVgaBoard)
{
    SKIP_WITHOUT_EDITION("vgarp2350");
    ChooseBoardAtStart("CorvalisRP2350VGA");
    Start();
    EXPECT_EQ(host::ScanProgramForEngine("CIRCLE 160, 120, 50\n"), "");
    StartOnCore("CIRCLE 160, 120, 50\n");
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Status(), EndsWith("(firmware core)"));
}

TEST_F(Editor, BlockGuidesGiveElseAndEachCaseABoxAndCloseTwoLoopsAtOnce)
{
    Start();
    SetProgram("FOR i = 1 TO 2\n FOR j = 1 TO 2\n  IF i = j THEN\n   PRINT 1\n  ELSE\n   PRINT 2\n  ENDIF\n"
               "NEXT i, j\nSELECT CASE i\n CASE 1\n  PRINT\n CASE 2\nEND SELECT\nIF i THEN PRINT\nPRINT\n");
    // The fold levels are worked out some time after the text is set, so wait until the first FOR
    // is a fold header.
    ASSERT_TRUE(
        RunUntil([] { return ui::kCodeEditor.Send(ui::sci::SCI_GETFOLDLEVEL, 0) & ui::sci::SC_FOLDLEVELHEADERFLAG; }));
    std::string guides;
    for (int line = 0; line < host::GetEditorLineCount(); ++line) {
        const int level = static_cast<int>(ui::kCodeEditor.Send(ui::sci::SCI_GETFOLDLEVEL, line));
        guides += std::to_string((level & ui::sci::SC_FOLDLEVELNUMBERMASK) - ui::sci::SC_FOLDLEVELBASE);
        guides += (level & ui::sci::SC_FOLDLEVELHEADERFLAG) ? "+ " : " ";
    }
    // ELSE drops back to the IF's level 2 and opens a box of its own, as each CASE does at 0. NEXT
    // i, j still lies inside both loops at 2, and the line after it falls straight to 0. The
    // one-line IF opens nothing, and the last 0 is the empty line after the final line end.
    EXPECT_EQ(guides, "0+ 1+ 2+ 3 2+ 3 3 2 0+ 0+ 1 0+ 1 0 0 0 ");
}

} // namespace
