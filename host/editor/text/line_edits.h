// What the typing aids and the TODO commands do to one line. A line here is its text without the line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class AutoCloseAction {
    None,
    InsertCloser, // after the caret
    DeleteNext,   // the user has typed over a closer
};

// For the bracket or quote that has just been typed before `caret`.
AutoCloseAction DecideAutoClose(std::string_view line, size_t caret);

std::string_view LeadingBlanks(std::string_view line);

// Where the line's TODO note begins, or npos. A marker inside a string is no note.
size_t FindTodoNote(std::string_view line);

// The text to append to the line, with whatever makes it a comment there.
std::string FormatTodoNote(std::string_view line, std::string_view note, std::string_view date);

// The length that the line has without its note and without a comment that held nothing else.
size_t LengthWithoutTodoNote(std::string_view line);

} // namespace host
