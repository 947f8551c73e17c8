// Writing an image (firmware/interpreter/program/images.h) from source text, for programs and libraries alike.
#pragma once

#include <span>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/program/flash_map.h"

namespace fw {

// The most that may be written of an image before its last marker.
inline constexpr uint32_t kImageLimit = kSlotSize - 6;

inline constexpr size_t kMaxSourceLine = 254;

// A source text that has been tokenised once, to number its names and to learn its size, before anything is erased.
// Call Finish before leaving, by an error too.
class TokenisedSource {
public:
    // Shown each tokenised line, in tknbuf, as the size is learnt.
    struct Watcher {
        void (*line)(void* context, Text tokenised);
        void* context;
    };

    TokenisedSource(const char* source, bool library, Watcher watcher = {});

    // Why a line cannot be stored; null when all can.
    const char* refusal() const { return refusal_; }

    uint32_t line_bytes() const { return line_bytes_; }

    // With the marker and the symbol table, when the marker is aligned to `alignment`.
    uint32_t SizeBeforeRecords(uint32_t alignment) const;

    // Writes all of that to the open stream.
    void Write(uint32_t alignment) const;

    // Ends the work on the names, and gives the command line its tokens back.
    void Finish() const;

private:
    const char* source_;
    const char* refusal_ = nullptr;
    uint32_t line_bytes_ = 0;
    TokenBuffer command_line_;
};

// Opens the write stream on an area of the flash and erases it. False, with the stream closed, when it will not erase.
bool OpenErasedFlashArea(uint32_t offset);

inline constexpr int kDefineFontCommand = GetCommandValue("DefineFont");

constexpr bool EndsDataBlock(int command)
{
    constexpr int kEndCSub = GetCommandValue("End CSub");
    constexpr int kEndDefineFont = GetCommandValue("End DefineFont");
    return command == kEndCSub || command == kEndDefineFont;
}

// The word of eight hexadecimal digits at `p`, as CSUB and DEFINEFONT blocks hold them; moves `p` behind it.
bool ReadHexWord(Text& p, uint32_t& word);

// The fonts that DEFINEFONT may not replace.
constexpr bool IsReservedFont(int number)
{
    return number == 1 || number == 6 || number == 7;
}

// Gives the CSUB records whose key is still kImageMarker, in order, the offsets of the CSUB statements from `first` on.
void AssignCSubKeys(Text image, Text first, std::span<uint8_t> records);

} // namespace fw
