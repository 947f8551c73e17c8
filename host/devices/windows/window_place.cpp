/*
 * Stores a window's corner and size in the settings, notes them from a live window, and puts the
 * corner back if it is still on a screen. It also sizes a window to a font.
 */
#include "host/devices/windows/window_place.h"

#include "host/toolkit/desktop.h"

#include <algorithm>

namespace host {
namespace {

// X11 has 16 bits for a coordinate; anything near that comes from a damaged file.
constexpr int kLargestExtent = 16384;

} // namespace

void WindowPlace::BindCorner(ui::SettingsGroup& group, std::string_view prefix, std::string_view suffix)
{
    // The prefix "Log" and the suffix "2" give the keys "LogX2" and "LogY2".
    const auto key = [&](char axis) { return std::string(prefix) + axis + std::string(suffix); };
    group.Bind(key('X'), corner.x, -kLargestExtent, kLargestExtent);
    group.Bind(key('Y'), corner.y, -kLargestExtent, kLargestExtent);
}

void WindowPlace::BindSize(ui::SettingsGroup& group, ui::Size smallest)
{
    group.Bind("Width", size.width, 1, kLargestExtent).Bind("Height", size.height, 1, kLargestExtent);
    // Applied after the binding, so that a stored size below the minimum is raised to it.
    size = {std::max(size.width, smallest.width), std::max(size.height, smallest.height)};
}

void WindowPlace::Record(ui::Window window)
{
    if (!window.IsShown() || window.IsMinimised() || window.IsMaximised())
        return;
    const ui::Rect bounds = window.Bounds();
    corner = {bounds.x, bounds.y};
    size = {bounds.width, bounds.height};
}

bool WindowPlace::RestoreCorner(ui::Window window) const
{
    // Only x is compared with the unknown mark, so a corner with x = -1 is never restored.
    if (corner.x == kUnknown.x || !ui::IsPointOnScreen(corner))
        return false;
    window.Move(corner);
    return true;
}

void FitWindowToFont(ui::Window window, const ui::Font& font, int rows, int least_width, int other_height)
{
    constexpr int kColumns = 80;
    constexpr int kScrollBarAndBorders = 30;
    const ui::Size cell = ui::MeasureFontCell(font);
    const ui::Rect monitor = ui::Monitors().front();
    // The first monitor in the list is the upper limit, even over least_width.
    window.Resize({std::min(std::max(cell.width * kColumns + kScrollBarAndBorders, least_width), monitor.width),
                   std::min(cell.height * rows + other_height, monitor.height)});
}

} // namespace host
