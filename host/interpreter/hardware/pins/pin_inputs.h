// Edges on the input pins, which the user makes by clicking them on the board picture.
#pragma once

namespace host {

// Inverts a digital input, for whichever engine runs the program.
void TogglePinInput(int gp);

} // namespace host
