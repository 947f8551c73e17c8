// Placeholders for the simulated network.
#pragma once

// clang-format off
namespace host {

// To register in run/hooks.h: a reset, and the interrupts WebRequest and NetworkMessage.

} // namespace host
