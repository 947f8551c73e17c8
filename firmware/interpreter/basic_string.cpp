#include "firmware/interpreter/basic_string.h"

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

int Mstrcmp(const uint8_t* a, const uint8_t* b)
{
    const int order = StringView(a).compare(StringView(b));
    return (order > 0) - (order < 0);
}

uint8_t* CtoM(char* text)
{
    return StoreString(reinterpret_cast<uint8_t*>(text), text);
}

char* MtoC(uint8_t* string)
{
    const int length = string[0];
    std::memmove(string, string + 1, length);
    string[length] = 0;
    return reinterpret_cast<char*>(string);
}

} // namespace fw
