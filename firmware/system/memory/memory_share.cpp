#include "firmware/system/memory/memory_share.h"

#include "firmware/interpreter/errors.h"

namespace fw {

void cmd_memory_share(Text)
{
    error("Not built yet");
}

void MemoryShareStop() {}

} // namespace fw
