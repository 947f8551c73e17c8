// Storing source text as a program image. Lines may end with CR, LF or both. After an error the destination holds the
// empty program.
#pragma once

#include <cstdint>

namespace fw {

// With `announce`, both print "Saved ... bytes".
void SaveProgramToFlash(const char* source, bool announce);
void SaveProgramToRAM(const char* source, bool announce, uint8_t* slot);

// For the symbol routines: erases the library, or the program, whose symbol table is damaged, and says so.
void DiscardDamagedImage(bool library);

// Erases the library area, and records that no library is stored.
void EraseStoredLibrary();

} // namespace fw
