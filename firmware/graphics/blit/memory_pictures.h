// The forms of BLIT that draw a picture which a program holds in memory. Each takes: address, x, y [, transparent].
// The picture starts with its width and height, 16 bits each.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

void BlitCompressed(Text text);
void BlitMemory332(Text text);

} // namespace fw
