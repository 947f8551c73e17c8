#include "host/shell/commands/shortcuts.h"

#include "host/bridge/frontend.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using ui::Command;
using ui::Ctrl;
using ui::Key;
using ui::Shortcut;

// Wherever a program is debugged from.
constexpr Shortcut kDebugging[] = {
    {Key::F5, Command::Run},       {Shift(Key::F5), Command::Stop},     {Key::F6, Command::Pause},
    {Key::F7, Command::Step},      {Shift(Key::F7), Command::StepBack}, {Key::F8, Command::Trace},
    {Key::F10, Command::StepOver}, {Key::F11, Command::StepKey},        {Ctrl('K'), Command::ViewConsole},
};

constexpr Shortcut kPanes[] = {{Shift(Key::F10), Command::SkipLine}, {Ctrl('D'), Command::BringPopOutsToFront}};

constexpr Shortcut kChecking[] = {{Ctrl(Key::F7), Command::CheckProgram}, {Key::F2, Command::Deploy}};

constexpr Shortcut kEditing[] = {
    {Ctrl('N'), Command::New},     {Ctrl('O'), Command::Open},
    {Ctrl('S'), Command::Save},    {Ctrl('W'), Command::CloseFile},
    {Key::Escape, Command::Break}, {Ctrl('F'), Command::FindReplace},
    {Key::F3, Command::FindNext},  {Shift(Key::F3), Command::FindPrevious},
};

constexpr Shortcut kTerminal[] = {
    {Key::Escape, Command::TerminalEscape},
    {Key::Backspace, Command::TerminalBackspace},
    {Key::Up, Command::TerminalUp},
    {Key::Down, Command::TerminalDown},
    {Key::Left, Command::TerminalLeft},
    {Key::Right, Command::TerminalRight},
    {Ctrl('C'), Command::TerminalCopyOrCtrlC},
};

constexpr Shortcut kNotTerminal[] = {{Key::Escape, Command::ConsoleEscape}, {Ctrl('C'), Command::ConsoleCopyOrBreak}};

void AddMainWindowShortcuts()
{
    AddFloatingPaneShortcuts(ui::kMainWindow);
    ui::kMainWindow.AddShortcuts(kChecking);
    ui::kMainWindow.AddShortcuts(kEditing);
}

const ui::Feature kFeature({.start = AddMainWindowShortcuts});

} // namespace

void AddFloatingPaneShortcuts(ui::Window window)
{
    window.AddShortcuts(kDebugging);
    window.AddShortcuts(kPanes);
}

void AddConsoleShortcuts()
{
    ui::kConsoleWindow.AddShortcuts(kDebugging);
    ui::kConsoleWindow.AddShortcuts(kChecking);
    ui::kConsoleWindow.AddShortcut(Key::Return, Command::ConsoleSubmit);
    SetConsoleRunShortcuts(false);
}

void SetConsoleRunShortcuts(bool on)
{
    if (on)
        return ui::kConsoleWindow.AddShortcuts(kTerminal);
    for (const Shortcut& shortcut : kTerminal)
        ui::kConsoleWindow.RemoveShortcut(shortcut.keys);
    ui::kConsoleWindow.AddShortcuts(kNotTerminal);
}

} // namespace host
