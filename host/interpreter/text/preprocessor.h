// Reads a program file as LDS2 LOAD and LDS2 RUN do, carrying out its directives.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The path is a BASIC path; `base_folder` ("A:/games/") goes in front of relative #INCLUDE names.
// The text has LF line ends, and no line for a directive. It is empty after an interpreter error.
// `define_count`, when given, receives the number of #DEFINEs.
std::string PreprocessProgramFile(const std::string& path, const std::string& base_folder,
                                  size_t* define_count = nullptr);

} // namespace host
