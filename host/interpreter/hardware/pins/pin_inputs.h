// Edges on the input pins, which the user makes by clicking them on the board picture.
#pragma once

namespace host {

// Inverts a digital input, for whichever engine runs the program.
void TogglePinInput(int gp);

// A digital input's level has changed while the host interpreter runs the program: its one-shot triggers and
// interrupts see the edge.
void SeeInputEdge(int gp);

} // namespace host
