// Listing programs and text files on the console, a screen at a time.
#pragma once

#include <string_view>

#include "firmware/interpreter/text.h"

namespace fw {

// A listing counts the rows that it has put on the screen in an int, which starts at one of these.
inline constexpr int kFirstListingRow = 2;
int RowBelowCursor();

// The columns of the console.
int ListingWidth();

// Ends a row. Unless `all`, waits for a key when the screen is full.
void ListNewLine(int* rows, bool all);

// Prints text that holds its own line ends, and waits likewise.
void perf_print(const char* text, int* rows);

// Prints rows of at most `width` characters, broken at a space where there is one.
void printWrappedText(std::string_view text, int width, int* rows, bool all);

// Clears a display console that would be slow to scroll, as RUN and the long listings do first.
void ClearSlowScreen();

// With `all` there are no pauses.
void ListProgram(Text image, bool all);
void ListFile(const char* name, bool all);

// These also page back with the Up key. A listing of one page ends without waiting, unless `prompt_at_end`.
void ListProgramPaged(Text image);
void ListFilePaged(const char* name, bool prompt_at_end);

} // namespace fw
