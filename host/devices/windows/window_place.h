// A window's place on the screen, kept from one session to the next.
#pragma once

#include "host/toolkit/settings.h"
#include "host/toolkit/window.h"

namespace host {

struct WindowPlace {
    static constexpr ui::Point kUnknown{-1, -1};

    // The keys are `prefix` + "X" + `suffix`, and likewise "Y".
    void BindCorner(ui::SettingsGroup& group, std::string_view prefix = {}, std::string_view suffix = {});
    void BindSize(ui::SettingsGroup& group, ui::Size smallest);

    // Only a window that is shown, and neither minimised nor maximised, has a place worth keeping.
    void Record(ui::Window window);

    // False, and the window stays where it is, when the corner is unknown or on no monitor.
    bool RestoreCorner(ui::Window window) const;

    ui::Point corner = kUnknown;
    ui::Size size;
};

// Grows or shrinks the window to hold 80 columns and this many rows of the font, beside its other gadgets.
void FitWindowToFont(ui::Window window, const ui::Font& font, int rows, int least_width, int other_height);

} // namespace host
