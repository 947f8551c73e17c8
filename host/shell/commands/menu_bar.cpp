// The menu bar, which is built anew whenever what it lists has changed.
#include "host/bridge/board_choice.h"
#include "host/bridge/engine/engine.h"
#include "host/devices/models/board.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/windows/frontend.h"
#include "host/devices/windows/module_table.h"
#include "host/shell/files/project.h"
#include "host/shell/files/recent_files.h"
#include "platform/files.h"

#include <filesystem>

namespace host {
namespace {

using enum ui::Command;
using ui::Menu;
using ui::Submenu;

const ui::MenuItem kSeparator = ui::MenuSeparator();

// The modules that the bar was last built for.
std::string g_module_signature;

// What has no meaning while the Console is a terminal on the core.
ui::MenuItem OutsideConsoleMode(ui::Command command, std::string text, bool enabled = true)
{
    return {command, std::move(text), enabled && !IsConsoleMode()};
}

void AppendSection(Menu& menu, const Menu& items)
{
    if (!items.empty())
        menu.push_back(kSeparator);
    menu.insert(menu.end(), items.begin(), items.end());
}

std::string NumberedPath(int index, std::string_view path)
{
    return (index < 9 ? "&" + std::to_string(index + 1) : "1&0") + "  " + ui::EscapeCaption(path);
}

std::string_view WithoutClosingSlash(std::string_view folder)
{
    return folder.size() > 1 && folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder;
}

Menu RecentFilesMenu()
{
    if (g_RecentFiles.empty())
        return {{FirstRecentFile, "(no recent files)", false}};
    Menu menu;
    for (int index = 0; index < std::ssize(g_RecentFiles); ++index)
        menu.push_back({FirstRecentFile + index, NumberedPath(index, g_RecentFiles[index])});
    AppendSection(menu, {{ClearRecentFiles, "&Clear List"}});
    return menu;
}

Menu ProjectMenu()
{
    const std::filesystem::path project = g_ProjectFile;
    Menu menu = {{NewProject, "&New Project..."},
                 {OpenProject, "&Open Project..."},
                 {CloseProject, "&Close Project", !project.empty()}};
    if (!project.empty()) {
        const std::string now = "Now: " + project.stem().string() + "  (" + project.parent_path().string() + ")";
        menu.insert(menu.begin(), {{CurrentProject, ui::EscapeCaption(now), false}, kSeparator});
    }
    return menu;
}

Menu FileMenu()
{
    return {
        {New, "&New\tCtrl+N"},
        {Open, "&Open...\tCtrl+O"},
        {ReloadFromDisk, "Re&load From Disk"},
        Submenu("&Recent", RecentFilesMenu()),
        {Save, "&Save\tCtrl+S"},
        {SaveAs, "Save &As..."},
        {CloseFile, "&Close File\tCtrl+W"},
        kSeparator,
        Submenu("&Project", ProjectMenu()),
        kSeparator,
        {ProjectComingLater, "&Project...   (coming later)", false},
        kSeparator,
        {Exit, "E&xit"},
    };
}

Menu EditMenu()
{
    return {
        {Undo, "&Undo\tCtrl+Z"},
        {Redo, "&Redo\tCtrl+Y"},
        kSeparator,
        {Cut, "Cu&t\tCtrl+X"},
        {Copy, "&Copy\tCtrl+C"},
        {Paste, "&Paste\tCtrl+V"},
        {SelectAll, "Select &All\tCtrl+A"},
        kSeparator,
        {FindReplace, "&Find / Replace...\tCtrl+F"},
        {FindNext, "Find &Next\tF3"},
        {FindPrevious, "Find Pre&vious\tShift+F3"},
        {FindNextTodo, "Find Next &TODO"},
    };
}

// Every module of the board has its item in each of the two menus, as it has its box in the Modules window.
Menu ModuleItems(ui::Command ModuleInfo::*command, bool (*in_group)(Module))
{
    Menu items;
    for (const ModuleInfo& info : ModuleTable()) {
        if (IsModuleOnBoard(info.module) && in_group(info.module))
            items.push_back({info.*command, info.menu_text, !IsConsoleMode() || info.module > Module::Gps});
    }
    return items;
}

bool IsDisplay(Module module)
{
    return module == Module::Display;
}

bool IsDevice(Module module)
{
    return !IsDisplay(module);
}

bool IsAnyModule(Module)
{
    return true;
}

Menu ViewMenu()
{
    Menu menu = {
        {ViewConsole, "&Console\tCtrl+K"},
        kSeparator,
        {ViewRightPane, "&Right Pane"},
        kSeparator,
        OutsideConsoleMode(ViewZeduDevice, "Zedu &Device (flash, drive A:, firmware)"),
    };
    // The Display stands with the board rather than with the devices.
    const Menu display = ModuleItems(&ModuleInfo::view_command, IsDisplay);
    menu.insert(menu.end(), display.begin(), display.end());
    AppendSection(menu, ModuleItems(&ModuleInfo::view_command, IsDevice));
    return menu;
}

Menu DriveMenu(Drive drive, ui::Command current, ui::Command first_recent, const Menu& commands)
{
    const DriveFolder& folder = g_DriveFolders[drive];
    Menu menu = {{current, "Now: " + ui::EscapeCaption(WithoutClosingSlash(folder.folder)), false}};
    AppendSection(menu, commands);
    Menu recent;
    for (int index = 0; index < std::ssize(folder.recent); ++index) {
        const std::string& path = folder.recent[index];
        recent.push_back(OutsideConsoleMode(first_recent + index, NumberedPath(index, WithoutClosingSlash(path)),
                                            platform::IsFolder(path)));
    }
    AppendSection(menu, recent);
    return menu;
}

Menu DriveAMenu()
{
    return DriveMenu(kDriveA, CurrentDriveA, FirstRecentDriveA,
                     {
                         OutsideConsoleMode(ShowDriveA, "&Show Drive A in File Manager",
                                            platform::IsFolder(g_DriveFolders[kDriveA].folder)),
                         OutsideConsoleMode(ChooseDriveAFolder, "&Choose Drive A Folder...  (or make a new one)"),
                         OutsideConsoleMode(DefaultDriveA, "Use &Default  (the Drive A folder next to Quillon)"),
                     });
}

Menu DriveBMenu()
{
    EnsureDriveBFolder();
    return DriveMenu(kDriveB, CurrentDriveB, FirstRecentDriveB,
                     {
                         OutsideConsoleMode(CardInserted, "Card &Inserted"),
                         OutsideConsoleMode(ShowDriveB, "&Show Drive B in File Manager"),
                         OutsideConsoleMode(ChooseDriveBFolder, "&Choose Drive B Folder...  (or make a new one)"),
                         OutsideConsoleMode(DefaultDriveB, "Use &Default  (the Drive B folder next to Quillon)"),
                     });
}

Menu OptionsMenu()
{
    return {
        {CodeFont, "&Font..."},
        {WordWrap, "&Word Wrap"},
        {AutoCaps, "Capitalise &Keywords As You Type"},
        {AutoComplete, "Auto &Complete (Enter after SUB, FOR, DO, IF ... THEN)"},
        {AutoClose, "Auto C&lose ( and \""},
        {AutoIndent, "Auto &Indent"},
        {SaveOnRun, "Sa&ve On Run"},
        {CreateBackups, "Create &Backups On Save (name.bak)"},
        {VariableCase, "Variable Case &Follows DIM"},
        {BlockGuides, "Block &Guide Lines"},
        {PinHoverTips, "Pin &Hover Tips"},
        {UnusedPinNames, "Show &Unused Pin Names"},
        {OpenUsedModules, "&Open Used Modules On Load"},
        {MuteSound, "&Mute Sound"},
        {CapitaliseKeywordsNow, "Capitalise Keywords &Now"},
        {CodeAppearance, "Code &Appearance..."},
        kSeparator,
        {ResetPinColours, "&Reset Pin Colours"},
        kSeparator,
        Submenu("&Drive A:", DriveAMenu()),
        Submenu("&SD Card (Drive B:)", DriveBMenu()),
    };
}

Menu ToolsMenu()
{
    return {
        {ColourPicker, "&Colour Picker..."},
        {CharacterMap, "C&haracter Map..."},
        {TonePicker, "&Tone Picker..."},
        kSeparator,
        {FlashNuke, "&Flash_Nuke...  (erase the simulated Zedu)"},
        {LoadUf2, "Load &UF2 (information only)..."},
    };
}

Menu SimulateMenu()
{
    return {
        {CheckProgram, "C&heck Program\tCtrl+F7"},
        {Deploy, "Check and &Deploy to Zedu...\tF2"},
        {Run, "&Run / Continue\tF5"},
        {Pause, "&Pause\tF6"},
        {Break, "&Break\tEsc"},
        {Stop, "S&top Program\tShift+F5"},
        kSeparator,
        {Step, "S&tep\tF7"},
        {StepBack, "Step &Back\tShift+F7"},
        {StepOver, "Step &Over\tF10"},
        OutsideConsoleMode(SkipLine, "S&kip Line\tShift+F10"),
        kSeparator,
        OutsideConsoleMode(Trace, "&Trace\tF8"),
        {ForceHostInterpreter, "Run on Quillon &Interpreter"},
        kSeparator,
        // The automatic choice names the engine that runs the program, or will run it, and why.
        Submenu("&Engine", {{EngineInterpreter, "Automatic: " + ui::EscapeCaption(DescribeEngine(GetEngineFact()))},
                            {EngineCore, "Firmware Core"},
                            {ResetCore, "Reset Firmware Core"}}),
        Submenu("&Hardware: " + ui::EscapeCaption(g_Board.name), BuildBoardMenu()),
    };
}

Menu WindowMenu()
{
    Menu menu = {
        {WindowMain, "&Main Window"},
        {WindowConsole, "&Console"},
        OutsideConsoleMode(WindowZeduDevice, "Zedu &Device"),
        OutsideConsoleMode(WindowZeduPicture, "&Zedu Picture"),
        OutsideConsoleMode(WindowBreakpoints, "&Breakpoints / Command"),
        OutsideConsoleMode(WindowWatch, "&Watch"),
        {BringPopOutsToFront, "Bring Pop-outs to &Front\tCtrl+D"},
        OutsideConsoleMode(Modules, "M&odules..."),
    };
    AppendSection(menu, ModuleItems(&ModuleInfo::window_command, IsAnyModule));
    AppendSection(menu, {{ResetWindowLayout, "&Reset Window Layout"}});
    return menu;
}

} // namespace

void BuildMenuBar()
{
    g_module_signature = BuildModuleFlagsText();
    ui::SetMenuBar({
        Submenu("&File", FileMenu()),
        Submenu("&Edit", EditMenu()),
        Submenu("&View", ViewMenu()),
        Submenu("&Options", OptionsMenu()),
        Submenu("&Tools", ToolsMenu()),
        Submenu("&Simulate", SimulateMenu()),
        Submenu("&Window", WindowMenu()),
        Submenu("&Help", {{WhatWorks, "&What works..."}, kSeparator, {About, "&About"}}),
    });
    UpdateRunControls();
}

void RefreshMenuChecks()
{
    if (BuildModuleFlagsText() != g_module_signature)
        BuildMenuBar();
    ui::RefreshTicks();
}

} // namespace host
