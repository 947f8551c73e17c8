// The pins of the core as the host's panels show them. On the GUI thread.
#pragma once

namespace host {

// Every pin at once, then the panel's backlight. During a run the bridge calls it at most every 30 ms by itself.
void PollCorePins();

} // namespace host
