/*
 * Copies characters into memory that lasts until the statement ends, orders strings, and switches
 * a string between its length-prefixed and zero-terminated forms within the same buffer.
 */
#include "firmware/interpreter/basic_string.h"

#include "common/text/ascii.h"

#include <algorithm>

#include <cstring>

namespace fw {

uint8_t* TempString(std::string_view characters)
{
    return StoreString(NewTempString(), characters);
}

char* TempCString(std::string_view characters)
{
    return MtoC(TempString(characters));
}

std::string_view TempText(std::string_view characters)
{
    return {TempCString(characters), characters.size()};
}

int CompareStrings(const uint8_t* a, const uint8_t* b, bool ignore_case)
{
    const int shorter = std::min(a[0], b[0]);
    for (int i = 1; i <= shorter; ++i) {
        const int x = ignore_case ? common::ToUpper(a[i]) : a[i];
        const int y = ignore_case ? common::ToUpper(b[i]) : b[i];
        if (x != y)
            return x - y;
    }
    return a[0] - b[0];
}

int Mstrcmp(const uint8_t* a, const uint8_t* b)
{
    const int order = StringView(a).compare(StringView(b));
    return (order > 0) - (order < 0);
}

uint8_t* CtoM(char* text)
{
    // The view measures the text up to its zero before StoreString shifts it up one byte, so the
    // length byte and characters fit where the characters and zero were.
    return StoreString(reinterpret_cast<uint8_t*>(text), text);
}

char* MtoC(uint8_t* string)
{
    const int length = string[0];
    // Overwrites the length byte, hence the copy taken first: 2,'A','B' becomes 'A','B',0.
    std::memmove(string, string + 1, length);
    string[length] = 0;
    return reinterpret_cast<char*>(string);
}

} // namespace fw
