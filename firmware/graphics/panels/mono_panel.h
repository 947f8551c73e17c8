// The monochrome panels. They are too slow to write pixel by pixel, so drawing changes an image in memory and a
// refresh sends the part that has changed.
#pragma once

namespace fw {

void RefreshMonoPanel();

void ST7920command(int command);

} // namespace fw
