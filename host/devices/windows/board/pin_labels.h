// The labels beside the board's pins, with their LEDs and sliders.
#pragma once

#include "host/devices/models/board.h"
#include "host/toolkit/painter.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The user's own LED colours.
inline std::array<std::optional<ui::Colour>, kGpPinCount> g_PinColours;

inline bool g_ShowUnusedPinNames = true;

// Places are in screen units from the picture's top-left corner.
struct PinLabel {
    enum class Indicator { None, SquareLed, RoundLed, Slider };

    int gp = -1;        // -1 for a supply pin
    int supply_pin = 0; // the header pin, for a label that is no GPIO's
    std::string text;   // empty for a pin that is only there to be hovered over
    ui::Colour fill = ui::kWhite;
    ui::Colour ink{20, 20, 20};
    Indicator indicator = Indicator::None;
    ui::Colour led;
    double level = 0; // of the LED's light or the slider, 0 to 1

    ui::Point pin;
    ui::Rect text_box;
    ui::Rect indicator_box;
    ui::Rect area; // what the mouse can point at
    bool has_leader = false;
};

std::vector<PinLabel> LayOutPinLabels(double scale);
void DrawPinLabels(ui::Painter& painter, const std::vector<PinLabel>& labels, double scale);

// Fully lit.
ui::Colour PinLedColour(int gp);

} // namespace host
