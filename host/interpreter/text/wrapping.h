// Breaking text into lines for the console and the help.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The words sorted, once each and without REM, in indented lines of at most 70 characters that end in LF.
std::string WrapWordList(std::span<const std::string_view> words);

// Breaks at blanks where it can. An empty text is one empty line.
std::vector<std::string> WrapText(std::string_view text, size_t width);

} // namespace host
