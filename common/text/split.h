// Cutting, joining and rewriting UTF-8 text. These allocate, so they are not for firmware frames.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Every field, empty ones too: "a,,b" has three and "" has one.
std::vector<std::string> Split(std::string_view text, char separator);

// The lines without their ends (LF, CR LF or CR). A line end after the last line starts no further line.
std::vector<std::string> SplitLines(std::string_view text);

// The runs of characters between white space.
std::vector<std::string> SplitWords(std::string_view text);

std::string Join(std::span<const std::string> parts, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The text with every line end (LF, CR LF or CR) written as `line_end`.
std::string WithLineEnds(std::string_view text, std::string_view line_end);

// Only ASCII letters change.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

} // namespace common
