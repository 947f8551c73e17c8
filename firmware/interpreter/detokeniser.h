// Turning a stored line back into the text that was typed. LIST defines it (statements/listing/detokeniser.cpp), as
// it follows OPTION CASE.
#pragma once

#include <array>

#include "firmware/interpreter/text.h"

namespace fw {

// Holds any listed line. That can be far longer than the stored one: two bytes may stand for a name of 32 characters.
using ListedLine = std::array<char, 4608>;

// Writes the line that starts at `line` as a C string; returns the start of the next line.
Text llist(ListedLine& listed, Text line);

// Copies a keyword in the case that OPTION CASE asks for; returns the position of the terminator.
char* strCopyWithCase(char* destination, const char* keyword);

// Breaks a line that is too wide into pieces, each but the last followed by a space, the continuation character and a
// line feed. Returns the number of breaks; those that `capacity` has no room for are left out.
int format_string(char* line, int capacity, int width);

} // namespace fw
