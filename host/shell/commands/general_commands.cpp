// Exit, About, and the Edit menu's commands on the code editor.
#include "host/interpreter/frontend.h"
#include "host/shell/files/program_file.h"
#include "host/shell/main_loop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

namespace host {
namespace {

using ui::Command;

struct EditCommand {
    Command command;
    int message;
    bool changes_text;
};

constexpr EditCommand kEditCommands[] = {
    {Command::Cut, ui::sci::SCI_CUT, true},     {Command::Copy, ui::sci::SCI_COPY, false},
    {Command::Paste, ui::sci::SCI_PASTE, true}, {Command::SelectAll, ui::sci::SCI_SELECTALL, false},
    {Command::Undo, ui::sci::SCI_UNDO, true},   {Command::Redo, ui::sci::SCI_REDO, true},
};

void RunEditCommand(const EditCommand& edit)
{
    if (!edit.changes_text || !ui::kCodeEditor.Send(ui::sci::SCI_GETREADONLY))
        ui::kCodeEditor.Send(edit.message);
    ui::kCodeEditor.Focus();
}

void Quit()
{
    if (ConfirmSaveChanges())
        RequestQuit();
}

void ShowAbout()
{
    ShowMessageDialog("About Quillon", "Quillon Ver 1.2a (Draft 184) for testing purposes");
}

void Start()
{
    for (const EditCommand& edit : kEditCommands)
        ui::OnCommand(edit.command, [&edit] { RunEditCommand(edit); });
    ui::OnCommand(Command::Exit, Quit);
    ui::kMainWindow.OnClose(Quit);
    ui::OnCommand(Command::About, ShowAbout);
    ui::OnCommand(Command::WindowMain, [] { ui::kMainWindow.Activate(); });
    ui::TickWhen(Command::WindowMain, [] { return true; });
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
