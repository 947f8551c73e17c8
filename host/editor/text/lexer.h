// Cuts a line of BASIC into coloured tokens. A line never depends on its neighbours, so any one can be styled alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The editor's style numbers.
enum class CodeStyle : uint8_t {
    Plain = 0,
    Comment = 1,
    String = 2,
    Number = 3,
    Command = 4,
    Function = 5,
    Operator = 6,
    Label = 7,
    RoutineName = 8,
    TodoNote = 9,
};

inline constexpr std::string_view kTodoMarker = "<<-- TODO";

// Takes the keywords from the built-in lists and then from the chosen board's.
void BuildKeywordStyleMap();

// Command or Function for a keyword in any letter case, else Plain.
CodeStyle GetKeywordStyle(std::string_view word);

struct Token {
    size_t start = 0; // in bytes from the start of the line
    std::string_view text;
    CodeStyle style = CodeStyle::Plain;
    bool is_data_item = false; // its letter case is then part of what the program reads

    explicit operator bool() const { return !text.empty(); }
};

class LineLexer {
public:
    explicit LineLexer(std::string_view line) : line_(line) {}

    // The tokens cover every byte of the line. After the last comes an empty one.
    Token Next();

private:
    Token Take(size_t length, CodeStyle style);
    Token TakeComment();
    Token TakeString();
    Token TakeSymbol();
    Token TakeWord(std::string_view word);

    std::string_view line_;
    size_t at_ = 0;
    bool label_may_follow_ = true;
    bool command_may_follow_ = true; // also after a line number, THEN and ELSE
    bool in_data_ = false;
    bool at_todo_note_ = false;
};

} // namespace host
