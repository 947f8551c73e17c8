// The way of typed text to the core, or to the board that the Console monitors.
#pragma once

#include <string_view>

namespace host {

// During a run on the core that has a PS/2 keyboard, the text arrives as that keyboard's keys.
void SendCoreConsoleText(std::string_view text);

bool IsCoreKeyboardActive();

} // namespace host
