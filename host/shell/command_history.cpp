#include "host/shell/command_history.h"

#include "common/text/ascii.h"
#include "host/interpreter/core/run/command_box.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

#include <algorithm>
#include <set>

namespace host {
namespace {

using ui::Command;
using ui::kCommandBox;

constexpr size_t kMostCommands = 20;

std::vector<std::string> g_CommandHistory; // newest first
std::set<std::string> g_unsaved_commands;
int g_browsed = -1;

void FillCommandHistory()
{
    kCommandBox.SetEntries(g_CommandHistory);
}

void CommandHistoryStep(int older)
{
    if (g_CommandHistory.empty())
        return;
    g_browsed = std::clamp(g_browsed + older, -1, int(g_CommandHistory.size()) - 1);
    kCommandBox.SetText(g_browsed < 0 ? "" : g_CommandHistory[g_browsed]);
}

// A line that holds a password is shown masked and is not kept in the settings.
void OnConsoleCommandEntered()
{
    const std::string line = kCommandBox.Text();
    if (common::Trim(line).empty())
        return;
    RememberCommand(line, MaskSecrets(line).empty());
    kCommandBox.SetText("");
    RunConsoleCommand(line);
    // The next command is typed where this one was, whichever window the command showed meanwhile.
    ui::kCommandWindow.Activate();
    kCommandBox.Focus();
}

void BindSettings(ui::Settings& settings)
{
    std::erase_if(g_CommandHistory, [](const std::string& line) { return g_unsaved_commands.contains(line); });
    settings.Group("CodeWindow").BindList("CommandHistory", g_CommandHistory, '\t', kMostCommands);
}

void Start()
{
    ui::kCommandWindow.AddShortcut(kCommandBox, ui::Key::Return, Command::CommandBoxReturn);
    ui::kCommandWindow.AddShortcut(kCommandBox, ui::Key::Up, Command::CommandBoxUp);
    ui::kCommandWindow.AddShortcut(kCommandBox, ui::Key::Down, Command::CommandBoxDown);
    ui::OnCommand(Command::CommandBoxReturn, OnConsoleCommandEntered);
    ui::kCommandRun.OnClick(OnConsoleCommandEntered);
    ui::OnCommand(Command::CommandBoxUp, [] { CommandHistoryStep(1); });
    ui::OnCommand(Command::CommandBoxDown, [] { CommandHistoryStep(-1); });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start, .ready = FillCommandHistory});

} // namespace

void RememberCommand(const std::string& line, bool may_be_saved)
{
    if (!may_be_saved)
        g_unsaved_commands.insert(line);
    std::erase(g_CommandHistory, line);
    g_CommandHistory.insert(g_CommandHistory.begin(), line);
    g_CommandHistory.resize(std::min(g_CommandHistory.size(), kMostCommands));
    g_browsed = -1;
    FillCommandHistory();
}

void ClearCommandHistory()
{
    g_CommandHistory.clear();
    g_browsed = -1;
    FillCommandHistory();
}

} // namespace host
