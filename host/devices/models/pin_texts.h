// The texts that describe a pin, for the board picture, Pins In Use and LIST PINS.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "GP7".
std::string GpName(int gp);

// "LED", the physical pin's number, or "-".
std::string GetPinPlaceText(int gp);

// As SETPIN would name the mode, or the pin's role.
std::string GetPinModeName(int gp);
std::string GetCounterModeName(int gp);

// The Mode and Value columns of Pins In Use.
std::string GetPinUseText(int gp);
std::string GetPinValueText(int gp);

std::string FormatCountingValue(int gp);

// "GND", "VSYS" and so on; empty for a header pin that is a GPIO.
std::string_view PhysicalPinLabel(int pin);

// Several lines, separated by LF.
std::string BuildPinHoverText(int gp);
std::string BuildHeaderPinHoverText(int pin);
std::string DescribePinCapabilities(int gp);

} // namespace host
