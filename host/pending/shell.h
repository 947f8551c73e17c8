#pragma once

#include "host/interpreter/frontend.h"

namespace host {

// For the commands of features that have no handler yet.
inline void ReportCommandNotBuilt()
{
    SetStatusText("Not built yet");
}

} // namespace host
