#pragma once

// clang-format off
namespace fw { // for firmware/system
inline void stepper_poll_events() {}
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/interpreter
inline int stepper_gcode_buffer_space() { return 0; }
inline void stepper_close_subsystem() {}
inline void StepperForgetRetired() {}
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)

// clang-format off
namespace fw { // for firmware/devices/pins
inline bool StepperInitialised() { return false; }
} // namespace fw (for firmware/devices/pins)
// clang-format on (pins)

// clang-format off
namespace fw { // for firmware/statements
inline void stepper_abort_to_safe_state_on_error() {}
inline void StepperReclaimRetired() {}
} // namespace fw (for firmware/statements)
// clang-format on (statements)

// clang-format off
namespace fw { // for PEEK(STEPPER ...), firmware/system: until STEPPER exists, no stepper is ever set up
inline int stepper_query_active() { return -1; } // 1 moving or dwelling, 0 idle, -1 not initialised
inline int stepper_query_status_bitmap() { return 0; } // limit switches and emergency stop
inline int stepper_query_buffer_free() { return 0; } // G-code blocks
inline bool stepper_query_position_mm(char /*axis X, Y, Z or A*/, float* /*mm*/) { return false; }
} // namespace fw (for firmware/system)
// clang-format on (system)
