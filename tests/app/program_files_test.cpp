/*
 * Opens, saves, reloads and replaces the program in the code window, then compares the editor's
 * text, the bytes on disk, the title, the status line and the dialogs that were shown. A test
 * usually puts files in the fixture's folder, starts Quillon and acts through host calls, menu
 * commands or typed keys. An answer is queued before the step that asks for it, and dialogs keeps
 * what was asked. A * in the title marks unsaved edits. The rule behind many of the tests is that
 * a declined, refused or failed step leaves both the editor and the file as they were.
 */
#include "host/devices/models/drive_folders.h"
#include "host/editor/code_editor.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/shell/files/program_file.h"
#include "host/shell/files/project.h"
#include "tests/app/support/app_test.h"
#include "tests/support/process.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using ui::Command;
using ui::kMainWindow;

using ProgramFiles = test::AppTest;

// Writes each UTF-16 unit low byte first, whatever the byte order of the machine. U+20AC becomes
// AC 20, and the leading U+FEFF becomes the mark FF FE.
std::string LittleEndian(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text)
        bytes += {char(unit & 0xFF), char(unit >> 8)};
    return bytes;
}

// A save that was killed, by the desktop program or by a core's SAVE, leaves a file of a writer that has gone, as
// deep in the drive as a board's path reaches.
TEST_F(ProgramFiles, WhatAKilledSaveLeftIsClearedAtTheNextStart)
{
    // The child exists only to supply a process number that belongs to nobody once it has ended.
    const pid_t gone = fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process number and could pass for a
    // living writer.
    waitpid(gone, nullptr, 0);
    fs::path deep = host::DefaultDriveFolder(host::kDriveA);
    // Builds f0/f1 and so on down to f29, thirty folders deep.
    for (int level = 0; level < 30; ++level)
        deep /= "f" + std::to_string(level);
    fs::create_directories(deep);
    // The writer's process number is part of the name: for process 4321 it is .quillon-4321-0.tmp.
    const fs::path leftover = deep / (".quillon-" + std::to_string(gone) + "-0.tmp");
    test::PutFile(leftover, "half a program");
    Start();
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(ProgramFiles, TextIsReadByItsEncodingAndSavedAsUtf8)
{
    // The same two lines in four forms: UTF-8 with LF, UTF-8 with a byte order mark and CR LF,
    // Windows-1252 with lone CR, and UTF-16 with a mark and LF. In the third, E9 followed by a
    // quote is not valid UTF-8, so it has to be read as single bytes.
    const std::pair<std::string, std::string> files[] = {
        {"plain.bas", "PRINT \"caf\xC3\xA9\"\nPRINT \"\xE2\x82\xAC\"\n"},
        {"marked.bas", "\xEF\xBB\xBFPRINT \"caf\xC3\xA9\"\r\nPRINT \"\xE2\x82\xAC\"\r\n"},
        {"western.bas", "PRINT \"caf\xE9\"\rPRINT \"\x80\"\r"},
        {"wide.bas", LittleEndian(u"\uFEFFPRINT \"caf\u00E9\"\nPRINT \"\u20AC\"\n")},
    };
    Start();
    for (const auto& [name, bytes] : files) {
        test::PutFile(folder / name, bytes);
        host::OpenProgramFile((folder / name).string());
        Settle();
        // Whatever the file held, the editor has UTF-8 with LF and no byte order mark.
        EXPECT_EQ(host::GetEditorText(), "PRINT \"caf\xC3\xA9\"\nPRINT \"\xE2\x82\xAC\"\n") << name;
    }
    // The last file of the loop, wide.bas, is still open, so this edit and the saves below concern
    // the UTF-16 one.
    Type(ui::kCodeEditor, "'");
    Choose(Command::Save);
    EXPECT_EQ(test::GetFile(folder / "wide.bas"), "'PRINT \"caf\xC3\xA9\"\r\nPRINT \"\xE2\x82\xAC\"\r\n");
    EXPECT_EQ(Status(), "Saved wide.bas as UTF-8 with CR LF line ends");
    Type(ui::kCodeEditor, "'");
    Choose(Command::Save);
    // The first save converted the file and said so. Now it already is UTF-8 with CR LF, so the
    // plain message is enough.
    EXPECT_EQ(Status(), "Saved wide.bas");
    host::OpenProgramFile((folder / "wide.bas").string());
    Settle();
    EXPECT_EQ(host::GetEditorText(), "''PRINT \"caf\xC3\xA9\"\nPRINT \"\xE2\x82\xAC\"\n");
}

TEST_F(ProgramFiles, AFileThatIsNoProgramOpensReadOnlyAndIsNeverRewrittenUnasked)
{
    // The length is passed because the bytes include NULs, at the first of which a string built
    // from the literal alone would end.
    const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF", 33);
    // Holds no NUL, so it has to be caught by the other rule, the share of bytes that are not
    // text.
    const std::string archive = std::string(400, '\xE7') + "PK\x03\x04";
    test::PutFile(folder / "picture.png", picture);
    test::PutFile(folder / "archive.bin", archive);
    test::PutFile(folder / "kept.bas", "PRINT 1\n");
    Start((folder / "kept.bas").string());

    // Declined: the program that was open stays.
    Answer("No");
    host::OpenProgramFile((folder / "archive.bin").string());
    Settle();
    EXPECT_THAT(dialogs.back().text, HasSubstr("archive.bin does not look like a Kestrel program: most of its bytes"));
    EXPECT_EQ(host::GetEditorText(), "PRINT 1\n");

    Answer("Yes");
    host::OpenProgramFile((folder / "picture.png").string());
    Settle();
    EXPECT_THAT(dialogs.back().text, HasSubstr("picture.png does not look like a Kestrel program: it holds NUL bytes"));
    EXPECT_THAT(Status(), HasSubstr("read-only"));
    EXPECT_TRUE(host::IsEditorReadOnly());
    // The key is dropped when the question is declined, so the Save that follows has nothing to
    // write and the picture keeps its bytes.
    Answer("No");
    Type(ui::kCodeEditor, "x");
    EXPECT_THAT(dialogs.back().text, HasSubstr("Edit it anyway?"));
    Choose(Command::Save);
    EXPECT_EQ(test::GetFile(folder / "picture.png"), picture);
    EXPECT_EQ(Status(), "No changes to save in picture.png");

    // Agreed: the key that asked goes in, the edit is the user's, and so is the file that Save writes.
    Answer("Yes");
    Type(ui::kCodeEditor, "x");
    EXPECT_FALSE(host::IsEditorReadOnly());
    // No answer is queued for this key: once agreed to, editing does not ask again.
    Type(ui::kCodeEditor, "y");
    Choose(Command::Save);
    EXPECT_THAT(test::GetFile(folder / "picture.png"), testing::StartsWith("xy"));

    // A text file that nobody changed is not written either, though its line ends are not those that Save writes.
    host::OpenProgramFile((folder / "kept.bas").string());
    Settle();
    EXPECT_FALSE(host::IsEditorReadOnly());
    Choose(Command::Save);
    EXPECT_EQ(test::GetFile(folder / "kept.bas"), "PRINT 1\n");
}

TEST_F(ProgramFiles, AFailedSaveKeepsThePathAndSaysSo)
{
    test::PutFile(folder / "kept.bas", "PRINT 1\n");
    Start((folder / "kept.bas").string());
    Type(ui::kCodeEditor, "'");

    // The folder "missing" does not exist, so the write fails whatever rights the test runs with.
    const std::string nowhere = (folder / "missing/new.bas").string();
    Answer(nowhere);
    Choose(Command::SaveAs);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().text, "Cannot write " + nowhere);
    // A failed Save As must neither take over the new name nor clear the mark of unsaved edits.
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("kept.bas *"));
    EXPECT_EQ(test::GetFile(folder / "kept.bas"), "PRINT 1\n");

    // Something else has taken the name meanwhile.
    fs::rename(folder / "kept.bas", folder / "moved.bas");
    // A folder cannot be replaced by a file, so this save fails too, even for a user whom file
    // permissions would not stop.
    fs::create_directory(folder / "kept.bas");
    Choose(Command::Save);
    EXPECT_EQ(dialogs.back().text, "Cannot write " + (folder / "kept.bas").string());
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("kept.bas *"));
    EXPECT_NE(Status(), "Saved kept.bas");
}

TEST_F(ProgramFiles, AChangeOutsideIsOfferedAndKeepsTheBreakpoints)
{
    test::PutFile(folder / "watched.bas", "PRINT 1\nPRINT 2\nPRINT 3\n");
    Start((folder / "watched.bas").string());
    host::SetBreakpointMarker(2, true);

    // Another process makes the change, as an outside editor would. The file also grows by one
    // byte, as PRINT 1 becomes PRINT 10.
    test::Process({"sed", "-i", "s/PRINT 1/PRINT 10/", (folder / "watched.bas").string()}).Wait();
    Answer("Yes");
    // The change is noticed when the main window is activated, so the Console takes the focus
    // first.
    Choose(Command::WindowConsole);
    kMainWindow.Activate();
    Settle();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "Quillon - File changed");
    EXPECT_EQ(dialogs.back().text, "watched.bas has been changed outside Quillon.\n\nReload it?");
    EXPECT_EQ(host::GetEditorText(), "PRINT 10\nPRINT 2\nPRINT 3\n");
    EXPECT_EQ(host::GetBreakpointLines(), std::vector<int>{2});
    EXPECT_EQ(Status(), "Reloaded watched.bas");
}

// A file of gigabytes, which takes no room on the disk: read whole, it held the start up for a minute at twice its
// size in memory. Wherever a program file is opened it is refused at once with its name and size, and the editor
// keeps what it had.
TEST_F(ProgramFiles, AProgramFileLargerThanAnyBoardsProgramIsRefusedWhereverItOpens)
{
    // 5 << 30 is 5368709120 bytes, the "5.0 GB" of the message. It does not fit a 32-bit int, so
    // the shift is done in uintmax_t.
    constexpr uintmax_t kHuge = uintmax_t{5} << 30;
    // The file must exist before it can be resized. Growing it leaves a hole rather than written
    // data.
    const auto make_huge = [](const fs::path& path) {
        test::PutFile(path, "PRINT 1\n");
        fs::resize_file(path, kHuge);
    };
    const auto refusal = [](const fs::path& path) {
        return path.string() + " is 5.0 GB, more than a Kestrel program ever holds (8.0 MB), so it was not opened.";
    };
    const fs::path last = folder / "last.bas";
    make_huge(last);
    const fs::path project = folder / "Robot/Robot.qlnproj";
    test::PutFile(project, "[Project]\nName = Robot\nMain = main.bas\nDriveA = Drive A\n");
    make_huge(folder / "Robot/main.bas");

    WriteSettings("[Main]\nLastFile = " + last.string() + "\n");
    Start();
    // Exactly one dialog: the refusal, with nothing asked before it.
    ASSERT_EQ(dialogs.size(), 1u) << "at start-up, the last file";
    EXPECT_EQ(dialogs.back().text, refusal(last));
    EXPECT_EQ(host::GetEditorText(), "");

    SetProgram("PRINT \"mine\"\n");
    // Marked as saved so that opening another file does not first ask about unsaved changes.
    host::MarkEditorTextSaved();
    host::OpenProgramFile(last.string());
    EXPECT_EQ(dialogs.back().text, refusal(last)) << "opened";
    // The project itself opens and the call succeeds; only its main file is refused, and the
    // editor keeps the program it had.
    ASSERT_TRUE(host::OpenProjectFolder(project.string(), true));
    EXPECT_EQ(dialogs.back().text, refusal(folder / "Robot/main.bas")) << "a project's main file";
    EXPECT_EQ(host::GetEditorText(), "PRINT \"mine\"\n");

    const fs::path grows = folder / "grows.bas";
    test::PutFile(grows, "PRINT 2\n");
    host::OpenProgramFile(grows.string());
    ASSERT_EQ(host::GetEditorText(), "PRINT 2\n");
    // The file was small when it was opened, so the size has to be checked again at each reload.
    fs::resize_file(grows, kHuge);
    Answer("Yes");
    kMainWindow.Activate();
    Settle();
    EXPECT_EQ(dialogs.back().text, refusal(grows)) << "reloaded after a change outside";
    EXPECT_THAT(Status(), HasSubstr("not reloaded"));
    const size_t shown = dialogs.size();
    Answer("Yes");
    Choose(Command::ReloadFromDisk);
    ASSERT_EQ(dialogs.size(), shown + 2) << "the question about the changes, then the refusal";
    EXPECT_EQ(dialogs.back().text, refusal(grows)) << "reloaded";
    EXPECT_EQ(host::GetEditorText(), "PRINT 2\n");
}

TEST_F(ProgramFiles, SavingTheOpenProgramFromThePromptIsNoChangeOutside)
{
    Start();
    test::PutFile(DriveA() / "mine.bas", "PRINT 1\n");
    host::OpenProgramFile((DriveA() / "mine.bas").string());
    Settle();
    Type(ui::kCodeEditor, "'");
    // The name gets .bas and lands on drive A, which makes it the very file that is open in the
    // editor.
    Type(ui::kCommandBox, "SAVE \"mine\"\n");
    Settle();
    EXPECT_EQ(test::GetFile(DriveA() / "mine.bas"), "'PRINT 1\r\n");
    // Coming back to the main window below looks for outside changes. An unchanged count shows
    // that Quillon's own write was not taken for one.
    const size_t asked = dialogs.size();
    Choose(Command::WindowConsole);
    kMainWindow.Activate();
    Settle();
    EXPECT_EQ(dialogs.size(), asked);
    EXPECT_THAT(kMainWindow.Title(), testing::Not(HasSubstr("*")));
}

TEST_F(ProgramFiles, ARunningProgramCanHandOverAnother)
{
    Start();
    StartOnHost("DO : LOOP\n");
    // Declines to save the program that is being replaced.
    Answer("No");
    host::LoadNewProgram("PRINT \"next\"\n", "", true, false);
    EXPECT_FALSE(host::ErrorPending());
    ASSERT_TRUE(RunUntilConsoleShows("next"));
    EXPECT_EQ(host::GetEditorText(), "PRINT \"next\"\n");

    Type(ui::kCodeEditor, "'");
    // Cancel keeps the edited program and reaches the caller as an interpreter error, where "No"
    // above let the new program in without one.
    Answer("Cancel");
    host::LoadNewProgram("PRINT \"third\"\n", "", false, false);
    EXPECT_TRUE(host::ErrorPending());
    EXPECT_EQ(host::g_InterpError.message, "Cancelled: the program in the code window was kept");
    EXPECT_EQ(host::GetEditorText(), "'PRINT \"next\"\n");
}

} // namespace

namespace {

TEST_F(ProgramFiles, AutosaveTakesAPastedProgramAndRunsIt)
{
    constexpr ui::Window kAutosave{ui::HostWindowId::Autosave};
    Start();
    Type(ui::kCommandBox, "AUTOSAVE\n");
    ASSERT_TRUE(kAutosave.IsShown());
    EXPECT_THAT(ui::robot::FindClippedGadgets(kAutosave), testing::IsEmpty());

    Type(ui::TextEditor{ui::HostWindowId::Autosave, 212}, "PRINT \"pasted\"\n");
    Click(ui::Button{ui::HostWindowId::Autosave, 214}); // Save and Run
    ASSERT_TRUE(RunUntilConsoleShows("pasted"));
    EXPECT_FALSE(kAutosave.IsShown());
    EXPECT_EQ(host::GetEditorText(), "PRINT \"pasted\"\n");

    // The pasted program is nowhere else, so leaving it asks first.
    ASSERT_TRUE(RunUntil([] { return !host::CurrentRun().IsActive(); }));
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("*"));
    Answer("Cancel");
    Choose(Command::New);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().text, "Save changes to the program first?");
    EXPECT_EQ(host::GetEditorText(), "PRINT \"pasted\"\n");
}

} // namespace
