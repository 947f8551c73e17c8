/*
 * Builds the main window's row of buttons and keeps the commands that depend on a program's run
 * switched on or off to match it. CreateMainToolbar makes the buttons. After that, the listener
 * set up by kFeature calls UpdateRunControls on run events. Nothing about the run is remembered
 * here: each update reads CurrentRun afresh, so calling it once too often does no harm.
 */
#include "host/shell/commands/toolbar.h"

#include "host/devices/models/board_catalogue.h"
#include "host/editor/editor_text.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/shell/commands/icons.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using enum ui::Command;

void Enable(std::initializer_list<ui::Command> commands, bool enabled)
{
    for (const ui::Command command : commands)
        ui::EnableCommand(command, enabled);
}

// Break and Continue are one command whose wording changes, so the button and the menu entry have
// to be changed together.
void ShowBreakOrContinue(bool paused)
{
    ui::SetToolbarButtonText(Break, paused ? "Continue" : "Break",
                             paused ? "Continue the program (Esc)" : "Break into the program (Esc)");
    ui::SetMenuText(Break, paused ? "&Continue\tEsc" : "&Break\tEsc");
}

} // namespace

ui::ToolbarButton MakeToolbarButton(ui::Command command, std::string caption, std::string tip)
{
    // The icon's painter is called after this function has returned, so it holds its own copy of
    // the command.
    return {.command = command,
            .caption = std::move(caption),
            .tip = std::move(tip),
            .icon = [command](ui::Painter& painter) { DrawToolbarIcon(painter, command); },
            .toggle = command == Trace};
}

void CreateMainToolbar()
{
    // A button left at its defaults, with no command or caption, stands for the gap between two
    // groups.
    const ui::ToolbarButton separator;
    ui::CreateToolbar(
        ui::kMainWindow,
        {
            MakeToolbarButton(New, "New", "New program (Ctrl+N)"),
            MakeToolbarButton(Open, "Open", "Open a .bas file (Ctrl+O)"),
            MakeToolbarButton(Save, "Save", "Save (Ctrl+S)"),
            separator,
            MakeToolbarButton(CheckProgram, "Check", "Check the whole program for faults without running it (Ctrl+F7)"),
            MakeToolbarButton(Deploy, "Deploy", "Check the program and send it to a real Zedu on a COM port (F2)"),
            MakeToolbarButton(ui::Command::Run, "Run", "Run, or continue after Pause (F5)"),
            MakeToolbarButton(Pause, "Pause", "Pause the program (F6)"),
            MakeToolbarButton(Break, "Break", "Break into the program (Esc)"),
            MakeToolbarButton(Stop, "Stop", "Stop the program (Shift+F5)"),
            separator,
            MakeToolbarButton(Step, "Step", "Run one statement, going into SUBs (F7)"),
            MakeToolbarButton(StepOver, "Step Over",
                              "Run the next line, SUB calls and all, then stop (F10). Shift+F10 skips the line without "
                              "running it"),
            MakeToolbarButton(StepBack, "Back",
                              "Step Back: while paused, show the line that ran before this one; press again to go "
                              "further back. Step walks forward again, Run carries on (Shift+F7)"),
            separator,
            MakeToolbarButton(Trace, "Trace", "Follow the code line by line (F8)"),
        });
    // The caption changes to the longer "Continue" while a program is paused, so the button is
    // fitted for that word beforehand.
    ui::FitToolbarButtonCaptions(Break, "Continue");
}

void UpdateRunControls()
{
    const host::Run& run = CurrentRun();
    // Idle gives running, paused and busy all false. A program under way is running and busy, and
    // a paused one is running and paused but not busy.
    const bool running = run.IsActive();
    const bool paused = running && run.IsPaused();
    const bool busy = running && !paused;

    ShowBreakOrContinue(paused);
    Enable({New, Open, ReloadFromDisk, CloseFile, CheckProgram, Deploy}, !running);
    // Testing for not busy allows these both when idle and when paused, whereas the line above
    // needs the run to be over.
    Enable({ui::Command::Run, Step, StepOver, Cut, Paste, Undo, Redo}, !busy);
    Enable({Break, Stop}, running);
    Enable({Pause}, busy);
    Enable({StepBack}, paused);
    Enable({SkipLine}, run.TakesEdits());
    // A program runs on its board, which must stay what it is until the run ends.
    for (int board = 0; board < static_cast<int>(kMaxBoards); ++board)
        ui::EnableCommand(FirstBoard + board, !running);
    // Either reason alone locks the editor: a run that takes no edits, or text that is protected
    // whatever the run does.
    ui::kCodeEditor.Send(ui::sci::SCI_SETREADONLY, !run.TakesEdits() || IsEditorTextProtected());
}

namespace {

// Every change of a run's state, on either engine.
const ui::Feature kFeature({.start = [] { CurrentRun().Listen([](RunEvent) { UpdateRunControls(); }); }});

} // namespace

} // namespace host
