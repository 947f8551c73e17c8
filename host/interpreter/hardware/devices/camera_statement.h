// CAMERA: the simulated camera module of the host interpreter. Its frames come from the Camera window's view.
#pragma once

#include <string_view>

namespace host {

// CAMERA OPEN | CLOSE | CAPTURE | CAPTURE JPEG | CHANGE | TEST | REGISTER
void StmtCamera();

// True when a colour display is there to draw on; otherwise raises `what` + why not.
[[nodiscard]] bool RequireColourDisplay(std::string_view what);

} // namespace host
