// The pin listing of LIST PINS, from the host's pin model or, while a program runs on the core, from the core.
#pragma once

namespace host {

void PrintPinUsage();

} // namespace host
