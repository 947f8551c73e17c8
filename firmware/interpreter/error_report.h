// Telling the user of the error in KXErrMsg. The firmware above defines these (statements/flow/error_report.cpp), since
// the report reaches the console, the display, the editor and the files.
#pragma once

#include <string_view>

namespace fw {

// Shows the failing line and the message on the console and the display, ends the run and returns to the prompt; or,
// past the limit of ON ERROR SKIP, restarts silently.
[[noreturn]] void ReportError();

// Adds a line to log.txt on drive A:. A failure is ignored, but may change KXErrMsg and KXerrno.
void AppendToErrorLog(std::string_view message);

} // namespace fw
