// Storing source text as a program image. Lines may end with CR, LF or both. After an error the destination holds the
// empty program.
#pragma once

#include <cstdint>

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"

namespace fw {

// With `announce`, both print "Saved ... bytes".
void SaveProgramToFlash(const char* source, bool announce);
void SaveProgramToRAM(const char* source, bool announce, uint8_t* slot);

// Erases the library area, and records that no library is stored.
void EraseStoredLibrary();

// Whether the image is the empty program, or a program that is whole: its lines and records end inside the area, as
// every walk over them assumes. A kill or a power cut while it was written leaves one that is neither.
bool ProgramImageIntact(Text image);

// At boot, before anything walks them: erases the program, each flash slot that holds a program and the library whose
// image is not intact, and says so in one line that names them all: the next boot finds them empty.
void DiscardDamagedPrograms();

} // namespace fw
