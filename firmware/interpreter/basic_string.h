// The strings of the language: a length byte and up to 255 characters of any value, with no terminator.
#pragma once

#include "firmware/interpreter/errors.h"

#include <cstdint>
#include <string_view>

namespace fw {

inline constexpr int kMaxStringLength = 255;
inline constexpr int kStringSize = kMaxStringLength + 1; // holds any string, in either form

inline std::string_view StringView(const uint8_t* string)
{
    return {reinterpret_cast<const char*>(string + 1), string[0]};
}

// Makes `destination` a string of these characters, which may lie inside it; "String too long" beyond `limit`.
inline uint8_t* StoreString(uint8_t* destination, std::string_view characters, int limit = kMaxStringLength)
{
    if (characters.size() > static_cast<size_t>(limit))
        error("String too long");
    // An empty view may carry no pointer at all, which memmove must never be given.
    if (!characters.empty())
        __builtin_memmove(destination + 1, characters.data(), characters.size());
    destination[0] = static_cast<uint8_t>(characters.size());
    return destination;
}

// Adds characters to a string; "String too long", with the string unchanged, beyond `limit`.
inline void AppendString(uint8_t* destination, std::string_view characters, int limit = kMaxStringLength)
{
    const size_t length = destination[0] + characters.size();
    if (length > static_cast<size_t>(limit))
        error("String too long");
    __builtin_memmove(destination + 1 + destination[0], characters.data(), characters.size());
    destination[0] = static_cast<uint8_t>(length);
}

// Room for one string until the end of the statement, not cleared.
uint8_t* NewTempString();

// Copies that last until the end of the statement; "String too long" beyond 255 characters.
uint8_t* TempString(std::string_view characters);
char* TempCString(std::string_view characters);
// The same characters in temporary memory, NULs and all, with a zero behind them: text that must outlast the evaluation
// of later arguments, in a frame that an error may leave by a long jump, where no owning string may stand.
std::string_view TempText(std::string_view characters);

inline void Mstrcpy(uint8_t* destination, const uint8_t* source)
{
    StoreString(destination, StringView(source));
}
inline void Mstrcat(uint8_t* destination, const uint8_t* source)
{
    AppendString(destination, StringView(source));
}
int Mstrcmp(const uint8_t* a, const uint8_t* b); // -1, 0 or 1; bytes compare unsigned, and a prefix is smaller

// As Mstrcmp, but only the sign counts, and with `ignore_case` a-z equal A-Z.
int CompareStrings(const uint8_t* a, const uint8_t* b, bool ignore_case);

// Conversions in place between a C string and a string of the language.
uint8_t* CtoM(char* text);
char* MtoC(uint8_t* string);

} // namespace fw
