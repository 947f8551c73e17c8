// What the layer needs to know about the firmware that it runs. Any thread may ask.
#pragma once

#include <cstdint>

namespace fw {

// No program line is being executed and the firmware's own console buffer is empty.
bool FirmwareIsIdle();

// A line of a program is being executed.
bool ProgramIsRunning();

// A statement is being executed: of a program, of the line typed at the prompt or of a routine that the firmware runs.
bool StatementIsRunning();

// Makes a running program reach a reboot check after its current statement.
void AskFirmwareToPoll();

// The stored program; null until the firmware has set its program memory up.
const uint8_t* StoredProgram();

} // namespace fw
