// A program with #INCLUDE lines runs from a file on drive A:, because only LDS2 RUN expands them.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view kIncludeRunCommand = "LDS2 RUN \"A:/_quillon_run.bas\"";

// Writes that file, brings the included files to drive A: and builds the line map. The Console is told of each step.
bool WriteCoreRunFile(std::string_view program);

} // namespace host
