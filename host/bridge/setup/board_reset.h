// The simulated board's OPTION values and pins as they are at power-on, as when its flash has been erased.
#pragma once

namespace host {

void ResetBoardOptions();

} // namespace host
