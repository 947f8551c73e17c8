#include "firmware/interpreter/errors.h"

namespace fw {

void cmd_fm()
{
    error("Not built yet");
}

} // namespace fw
