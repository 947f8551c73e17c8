// What the rest of the firmware sees of the motion controller behind STEPPER.
#pragma once

namespace fw {

bool StepperInitialised();
int stepper_gcode_buffer_space(); // free blocks; 0 before INIT

// Called at every heap wipe: closes the controller and releases its pins.
void stepper_close_subsystem();
// Called at the same time: a TMC22XX line set up before is no longer this program's.
void Tmc22xxForget();
// Called by END processing after an error: spindle off, motion dropped, drivers off, position unknown.
void stepper_abort_to_safe_state_on_error();
// Called each time the firmware looks for console input.
void stepper_poll_events();
void StepperForgetRetired();
void StepperReclaimRetired();

// For PEEK(STEPPER ...).
int stepper_query_active();        // 1 moving or dwelling, 0 idle, -1 not initialised
int stepper_query_status_bitmap(); // limit switches, emergency stop and whether the position is known
int stepper_query_buffer_free();   // G-code blocks
bool stepper_query_position_mm(char axis, float* mm);

} // namespace fw
