// Loading a program from a text file into the program area. Names are values, as getFstring gives them, and get ".bas"
// when they have no extension. The results say whether the program was loaded; most failures raise an error instead.
#pragma once

#include <span>
#include <string_view>

#include "firmware/storage/files/paths.h"

namespace fw {

// `chain` keeps what a saved context needs; `crunch` leaves out comments, blank lines and spare spaces.
bool FileLoadProgram(std::string_view name, bool chain, bool crunch);

// Whether FileLoadProgram would find the file; raises what that would raise.
bool ProgramFileOpens(std::string_view name);

// Loads a program in the LDS2 dialect. `verbose` names each file that it includes.
bool FileLoadLDS2Program(std::string_view name, bool verbose);

// Reads the open file as LOAD does, behind a '# line with its full name, into `text`, which ends up a C string.
// "Not enough memory" beyond `capacity`.
void ReadProgramText(int file_number, std::string_view full_name, bool crunch, char* text, int capacity);

// The full path of a name, with `extension` added when it has none.
FilePath PathWithExtension(std::string_view name, const char* extension = ".bas");

// Frees what can be freed of the heap, which must hold no variables, and takes all but `reserve` bytes of it, and of
// the display's line buffers, as temporary memory.
std::span<char> TakeTextBuffer(int reserve);

// Appends a character to program text at `cursor`, or drops it as crunching asks. The character 0 starts a new text.
void CrunchData(char*& cursor, char c);

// Selects this font, or the default one if it has gone with the last program, and makes it the prompt's.
void RestoreFontAfterLoad(int font_code);

} // namespace fw
