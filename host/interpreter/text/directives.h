// The "#" lines of a program: #COMMENT, #KXDEBUG, #DEFINE and #INCLUDE. All text here is UTF-8.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the directives so far have switched. A #COMMENT block ends with its file; #KXDEBUG holds for the program.
struct DirectiveState {
    bool in_comment_block = false;
    bool debug_off = true;
};

enum class SourceLineKind {
    Code,
    Comment,  // blank, or a comment of the language
    DebugOff, // a KXDEBUG statement while those are switched off
    Define,
    Include,
    Dropped, // any other directive, or a line of a #COMMENT block
};

SourceLineKind ScanDirectiveLine(std::string_view line, DirectiveState& state);

bool HasIncludeLines(std::string_view program);

// The names as written, in order.
std::vector<std::string> ListIncludeFiles(std::string_view program);

// With "/" for a backslash, and ".INC" added when it has no extension.
std::string CompleteIncludeName(std::string_view name);

struct Define {
    std::string from;
    std::string to;
};

// #DEFINE "from", "to". Nothing when it has another form.
std::optional<Define> ParseDefine(std::string_view line);

// Replaces whole words in any letter case, outside strings and comments.
std::string ApplyDefines(std::string_view line, std::span<const Define> defines);

// The program without comments, empty lines and spare blanks, with LF line ends.
std::string CrunchProgramText(std::string_view program);

} // namespace host
