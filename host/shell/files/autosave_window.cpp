// The AUTOSAVE command of the host interpreter: a window to paste a program into.
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/editor/code_editor.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/module_usage.h"
#include "host/interpreter/hardware/device_reset.h"
#include "host/toolkit/window.h"

namespace host {
namespace {

using ui::Command;

constexpr ui::Window kWindow{ui::HostWindowId::Autosave};
constexpr ui::Label kHelp{kWindow, 211};
constexpr ui::TextEditor kPastedText{kWindow, 212};
constexpr ui::Button kSave{kWindow, 213};
constexpr ui::Button kSaveAndRun{kWindow, 214};
constexpr ui::Button kCancel{kWindow, 215};

// The window is built once and reused, so the options of the latest AUTOSAVE wait here until Save
// reads them.
bool g_crunch = false;
bool g_append = false;

void HideWindow()
{
    kWindow.Hide();
    ui::kMainWindow.Activate();
}

// Save also ends here when StoreProgram returns false; nothing has been stored by then, so the
// message holds for that path too.
void Cancel()
{
    HideWindow();
    ConsolePrint("AUTOSAVE cancelled: program memory unchanged");
}

// A board keeps the program in its flash; here the code window is the only copy, so it counts as not saved.
bool StoreProgram(const std::string& text)
{
    // Replacing goes through LoadProgramText, which asks about unsaved changes and returns false
    // if the user cancels. The empty path leaves the program without a file, so the next Save in
    // the code window asks for a name.
    if (!g_append) {
        const bool loaded = LoadProgramText(text, "");
        if (loaded) {
            // This must follow the load, which marks the text as saved; otherwise the pasted
            // program could later be replaced without a question.
            MarkEditorTextUnsaved();
            ResetDeviceSimulations();
        }
        return loaded;
    }
    const std::string program = GetEditorText();
    // A line break goes in only where the program's last line lacks one: PRINT 1 and PRINT 2
    // become two lines, while an empty program or one ending in a newline gains no blank line.
    SetEditorText(program + (program.empty() || program.ends_with('\n') ? "" : "\n") + text);
    DetectUsedModules();
    return true;
}

void Save(bool and_run)
{
    HideWindow();
    const std::string text = g_crunch ? CrunchProgramText(kPastedText.Text()) : kPastedText.Text();
    // The run ends before the question about unsaved changes, so it stays ended even if the user
    // cancels there.
    EndRunIfActive("Stopped");
    if (!StoreProgram(text))
        return Cancel();

    // Line ends count as CR LF, as in a saved file: two lines of one letter, each with its line
    // end, make 6 bytes. When appending, only the added text is counted.
    const std::string size = std::to_string(common::WithLineEnds(text, "\r\n").size()) + " bytes";
    ConsolePrint("Saved " + size);
    AddSimulationLogLine("AUTOSAVE (" + size + ")");
    if (and_run)
        QueueRun();
    else
        QueueDeferredAction(DeferredAction::Rescan);
}

void CreateAutosaveWindow()
{
    static constexpr ui::Shortcut kShortcuts[] = {{ui::Key::F1, Command::AutosaveSave},
                                                  {ui::Key::F2, Command::AutosaveSaveAndRun},
                                                  {ui::Key::Escape, Command::AutosaveCancel}};
    kWindow.Create("Quillon - AUTOSAVE", {640, 440}, ui::WindowStyle::Dialog,
                   ui::Column({kHelp.CreateWrapping("", 2), kPastedText.Create().WithFont(ui::FixedFont()).Grow(),
                               ui::Row({kSave.Create("Save (F1)").Width(140).OnClick([] { Save(false); }),
                                        kSaveAndRun.Create("Save and Run (F2)").Width(140).OnClick([] { Save(true); }),
                                        ui::Stretch(), kCancel.Create("Cancel (Esc)").Width(140).OnClick(Cancel)})}));
    kWindow.AddShortcuts(kShortcuts);
    kWindow.OnClose(Cancel);
    ui::OnCommand(Command::AutosaveSave, [] { Save(false); });
    ui::OnCommand(Command::AutosaveSaveAndRun, [] { Save(true); });
    ui::OnCommand(Command::AutosaveCancel, Cancel);
}

} // namespace

void OpenAutosaveWindow(bool crunch, bool append)
{
    if (!kWindow.Exists())
        CreateAutosaveWindow();
    g_crunch = crunch;
    g_append = append;
    kHelp.SetText(std::string("Paste or type the program, then Save (F1). Save and Run = F2, Cancel = Esc.") +
                  (crunch ? "  CRUNCH: comments and blank lines are taken out." : "") +
                  (append ? "  APPEND: added to the end of the program." : ""));
    // The reused control still holds the last paste, whether that was saved or cancelled.
    kPastedText.SetText("");
    kWindow.Activate();
    kPastedText.Focus();
}

} // namespace host
