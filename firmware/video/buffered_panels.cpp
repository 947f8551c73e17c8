#include "firmware/video/video.h"

namespace fw {

void TickBufferedPanels() {}
void PollBufferedPanels() {}

} // namespace fw
