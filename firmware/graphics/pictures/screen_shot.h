// The print-screen key: saves the display under a time-stamped name. None of these raises an error.
#pragma once

namespace fw {

// For the input sources, on either thread: true for the print-screen key, which is then acted on between statements.
bool PrtScrTakeKey(int key);

// Takes the pending screen shot, and leaves KX.ERRNO and KX.ERRMSG$ as they were.
void PrintScreenNow();

// Does nothing on a display that cannot be read.
void ScreenShot();

} // namespace fw
