// The chip has one callback for the edges of all pins; the drivers share it through this.
//
//     const EdgeListener kListener{EdgeUser::Ir, OnEdge};
//     EnablePinEdges(EdgeUser::Ir, IRpin, GPIO_IRQ_EDGE_BOTH);
#pragma once

#include <cstdint>

#include "firmware/sim/runtime/hooks.h"

namespace fw {

// In the order in which they hear of an edge.
enum class EdgeUser { Keyboard, Mouse, Ir, Counter1, Counter2, Counter3, Counter4, OneShot };

struct GpioEdge {
    unsigned gpio;
    uint32_t events; // GPIO_IRQ_EDGE_RISE or GPIO_IRQ_EDGE_FALL
    uint64_t levels; // of all GPIOs at that moment
};

// Hears every enabled edge of every pin, as interrupt work, and picks out its own.
using EdgeListener = Hook<EdgeUser, const GpioEdge&>;

void EnablePinEdges(EdgeUser user, int pin, uint32_t edges);
// Switches off the pin that the user enabled, if any.
void DisablePinEdges(EdgeUser user);

} // namespace fw
