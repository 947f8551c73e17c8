// The camera of the core, which the bridge feeds with the Camera window's picture.
#pragma once

namespace host {

// Whether the loaded core has a camera to give frames to.
bool CoreHasCamera();

} // namespace host
