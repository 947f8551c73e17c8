// Telling the user of the error in KXErrMsg.
#pragma once

#include <string_view>

namespace fw {

// Shows the failing line and the message on the console and the display, ends the run and returns to the prompt.
[[noreturn]] void ReportError();

// Adds a line to log.txt on drive A:. A failure is ignored, but may change KXErrMsg and KXerrno.
void AppendToErrorLog(std::string_view message);

} // namespace fw
