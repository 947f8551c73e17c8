// Collects and numbers the names of a program while it is stored. The source is tokenised twice:
//
//     if (SymBegin(source)) {
//         do
//             TokeniseEveryLine();    // counts the names; nothing is written
//         while (SymRetry());
//         SymRank();
//     }
//     WriteEveryLine();               // the tokeniser now writes references
//     SymTableWrite(PutByte, offset);
//     SymEnd();
//
// When memory or ids run out, the program is simply stored with its names spelled out and no table.
#pragma once

#include <cstdint>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace fw {

enum class SymbolMode : uint8_t { Off, Counting, Writing };

extern SymbolMode SymMode;
extern bool SymRawBlock; // inside CSUB or DEFINEFONT, whose hexadecimal words are not names
extern bool SymLibSave;  // set after SymBegin when the image is the library's

// `source` is the program's text as a C string. When it lies in a heap block, the rest of that block may serve as work
// space.
bool SymBegin(const char* source);
bool SymRetry(); // true when the count overflowed and has been given more room
void SymRank();  // the most used names get the short references

int SymTableSize(); // 0 when there is no table to write
void SymTableWrite(void (*put)(uint8_t byte), uint32_t offset_in_image);
void SymEnd();

// For the tokeniser: counts the name, or gives the bytes of its reference. Empty when it is to be spelled out.
std::string_view SymName(std::string_view name);

} // namespace fw

#pragma GCC visibility pop
