// Looks through a program's words for something that the firmware core cannot do on the simulated hardware.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct CoreAbilities {
    bool display = false;
    bool touch = false;
    bool network = false;
    bool usb_devices = false;
    bool ps2_mouse = false;
    bool sensors = false;
    bool has_foreign_gamepad = false; // a connected pad is not of the one type that the core understands
    bool system_i2c = false;          // OPTION SYSTEM I2C names its pins
};

// "uses CIRCLE" for the first such word, or empty when the core can run the program.
std::string FindFeatureBeyondCore(std::string_view program, const CoreAbilities& core);

} // namespace host
