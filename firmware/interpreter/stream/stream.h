// OPTION COMPILE: the compiled statement stream of the RP2350 editions.
//
// At each preparation the program (and the library) is walked once more and every statement gets a record in a fixed
// area: the statement's offsets and, for the statements that the compiler understands, a block of operations for a
// small stack machine. The statement loop hands statements to `RunStream`, which runs the compiled ones itself and
// the others by their handlers, leaving every piece of interpreter state as the text path would, so that either can
// take over from the other at any statement. Compiling therefore never changes what a program does.
//
// Firmware thread only.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#pragma GCC visibility push(hidden)

namespace fw {

enum class CompileMode : uint8_t { Off = 0, On = 1, Shadow = 2 };

extern CompileMode RBMode;
extern bool RBLive;         // a valid image belongs to the prepared program
extern const char* RBWhy;   // why the program runs as text; null otherwise
extern uint32_t RBNeed;     // the bytes that the last build needed
extern uint32_t RBCompiles; // images built since the reboot
extern uint32_t RBReused;   // images found valid and reused
extern uint32_t RBRan;      // statements handed to their handlers, since the preparation
extern uint32_t RBCode;     // statements finished by compiled code
extern uint32_t RBMiss;     // lookup-cache misses

// OPTION COMPILE takes effect here, at start-up and whenever it is set.
void ApplyCompileOption();

// At the end of a full preparation: builds the image for the program and library in use, or reuses the one there.
void RBPrepare();

// The record of the statement at `p` (or of the one after the zero byte at `p`); null when it has none.
const uint8_t* RBFind(Text p);
bool RBInImage(Text p);
// The same for the body of a FUNCTION (the zero that ends its defining statement), kept for it while the image stays
// mapped.
const uint8_t* RBFindBody(Text body);

// Runs statements from `p` on for as long as they have records. Returns where the statement loop goes on.
Text RunStream(Text p);

// Names the firmware build, its tables and the mode; an image made under another never matches.
uint32_t RBBuildId();
// The CRC of a whole program or library image.
uint32_t RBImageCrc(Text image);

// A value that compiled code has worked out for a built-in function, written as this byte and a letter in the text
// that the function's handler reads: "a" on for a float, "A" on for an integer, "0" on for a string, each giving its
// place among the values. The evaluator takes the value from here, moving `p` behind the letter.
inline constexpr uint8_t kSpliceMark = 0x10;
Value RBSpliceValue(Text& p);

// KX.INFO(COMPILE)
const char* RBStatus();

} // namespace fw

#pragma GCC visibility pop
