#include "host/devices/models/frontend.h"
namespace host {
void AppendSerialLog(int, SerialDirection, std::string_view) {}
} // namespace host
