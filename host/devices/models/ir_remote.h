// The infrared receiver of a program on the host interpreter.
#pragma once

#include <string>

namespace host {

struct IrReceiver {
    std::string routine; // empty until the IR statement has set it listening
};

inline IrReceiver g_IrReceiver;

} // namespace host
