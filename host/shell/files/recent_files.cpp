/*
 * Keeps the Recent list newest first and without repeats, and opens an entry by its position. The
 * commands that change the list, and AddRecentFile, rebuild the menu bar afterwards.
 */
#include "host/shell/files/recent_files.h"

#include "host/bridge/frontend.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/shell/files/program_file.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "platform/files.h"

namespace host {
namespace {

void OpenRecentFile(int index)
{
    // Commands are bound for all kMaxRecentFiles positions however short the list is.
    if (index >= std::ssize(g_RecentFiles))
        return;
    // A copy, because std::erase moves the list's entries while it still compares them with this
    // path.
    const std::string path = g_RecentFiles[index];
    if (!platform::IsFile(path)) {
        ShowMessageDialog("Quillon", "Cannot find " + path + "\nIt has been taken off the Recent list.");
        std::erase(g_RecentFiles, path);
        BuildMenuBar();
    } else if (CurrentRun().IsActive()) {
        SetStatusText("Stop the program first, then open " + FileNameOf(path));
    } else {
        OpenProgramFile(path);
    }
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("CodeWindow").BindList("RecentFiles", g_RecentFiles, '|', kMaxRecentFiles);
}

void Start()
{
    ui::OnCommands(ui::Command::FirstRecentFile, kMaxRecentFiles, OpenRecentFile);
    ui::OnCommand(ui::Command::ClearRecentFiles, [] {
        g_RecentFiles.clear();
        BuildMenuBar();
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void AddRecentFile(const std::string& path)
{
    // Removing the path first moves a repeat to the front: adding c to a, b, c gives c, a, b. One
    // call adds at most one entry, so a single pop_back restores the limit.
    std::erase(g_RecentFiles, path);
    g_RecentFiles.insert(g_RecentFiles.begin(), path);
    if (g_RecentFiles.size() > kMaxRecentFiles)
        g_RecentFiles.pop_back();
    BuildMenuBar();
}

} // namespace host
