// The characters that a board's console takes for keys, which a program typed into it must not hold. One rule for
// Check and Deploy's check and for everything that types a program into a board or a core.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A character that the board's console would read as a key, or as the end of the text, if it came in a program.
struct KeyInProgram {
    int line = 0; // of the program, 1 for the first
    std::string line_text;
    std::string message; // names the character and says how to write it instead
};

// The lines that hold such a character, the first of each line, at most `limit` of them. What came after one would
// be typed at the prompt as commands. A Ctrl-Z that only blank space follows is the end of an old file, and no key.
std::vector<KeyInProgram> FindKeysInProgram(std::string_view program, size_t limit);

// The first, which stops the program from going to a board.
std::optional<KeyInProgram> FindKeyInProgram(std::string_view program);

// The program without the Ctrl-Z that ends an old file, and without the blank space around it.
std::string_view WithoutEndOfFile(std::string_view program);

} // namespace host
