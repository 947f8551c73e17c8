// The four pins of the WiFi radio, which OPTION CYW43 PINS can move. Only the RP2350 network edition has them.
#pragma once

#include <array>

#include "firmware/editions/edition.h"

namespace fw {

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline constexpr bool kHasRadioPins = kEdition.has_network && kEdition.is_rp2350;

// GP numbers, in the order ON, D, CS, CLK.
using RadioGpios = std::array<int, 4>;
extern RadioGpios cyw43_gp;

// Why these GPIOs cannot serve; null when they can.
const char* CheckCYW43Pins(const RadioGpios& gpios);

// At start-up, in this order. When the option's pins cannot be used, the radio stays on the usual ones and
// `cyw43_pins_refused` says why.
void ReserveCYW43Pins();
void InitCYW43PIO();
extern const char* cyw43_pins_refused;

// Whether the radio answers once its driver has started; if not, it is marked as failed.
bool CYW43Responds();
void CYW43Failed();
// Prints a line when the radio is marked as failed.
void CYW43Report();
// Prints a line when the option's pins were refused at start-up.
void CYW43PinsReport();
#endif

} // namespace fw
