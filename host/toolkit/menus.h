// The menu bar, pop-up menus and toolbars, and the state of the commands that they show.
#pragma once

#include "host/toolkit/window.h"

#include <optional>

namespace ui {

// "&" marks the access key. What follows a tab is only a label: shortcuts belong to windows.
// An item with neither a command nor a text is a separator.
struct MenuItem {
    Command command = Command::None;
    std::string text;
    bool enabled = true;
    std::vector<MenuItem> items; // of a submenu
};

using Menu = std::vector<MenuItem>;

inline MenuItem Submenu(std::string text, Menu items)
{
    return {.text = std::move(text), .items = std::move(items)};
}

inline MenuItem MenuSeparator()
{
    return {};
}

// A path or a name as a menu or a button must be given it, with every "&" doubled.
std::string EscapeCaption(std::string_view text);

// Replaces the main window's menu bar.
void SetMenuBar(const Menu& menus);

// Opens at a place on the screen, or at the mouse, and returns at once; the choice arrives as a command.
void ShowPopupMenu(Window window, const Menu& menu, std::optional<Point> place = {});

inline constexpr int kToolbarIconSize = 24;

struct ToolbarButton {
    Command command = Command::None; // none: a separator
    std::string caption;
    std::string tip;
    PaintFunction icon;
    bool toggle = false; // stays down while its command is ticked
};

void CreateToolbar(Window window, const std::vector<ToolbarButton>& buttons);
void SetToolbarButtonText(Command command, std::string_view caption, std::string_view tip);
// Keeps the button wide enough for another caption, so that its neighbours stay put when that is shown.
void FitToolbarButtonCaptions(Command command, std::string_view wider_caption);

// These hold for the command's menu items and toolbar buttons, also for those made later. Shortcuts always work.
void EnableCommand(Command command, bool enabled);
void TickWhen(Command command, std::function<bool()> is_ticked);
void SetMenuText(Command command, std::string_view text); // until the bar is replaced

// A command that inverts a flag, is ticked while that is set, and then calls `changed`.
void OnToggle(Command command, bool& flag, Handler changed = {});

// A menu asks for its ticks as it opens; this is for toggle buttons.
void RefreshTicks();

} // namespace ui
