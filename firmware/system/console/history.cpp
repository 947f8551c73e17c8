#include "firmware/system/console/history.h"

#include <cstring>

namespace fw {

namespace {

// Zero-terminated lines, newest first, packed. The last byte is always 0.
constinit char lastcmd[512] = {};

} // namespace

void InsertLastcmd(const char* line)
{
    const size_t size = std::strlen(line) + 1;
    if (size == 1 || size > sizeof lastcmd || std::strcmp(line, lastcmd) == 0)
        return;
    std::memmove(lastcmd + size, lastcmd, sizeof lastcmd - size);
    std::memcpy(lastcmd, line, size);

    // A line that was pushed partly off the end goes altogether.
    for (char* last = lastcmd + sizeof lastcmd - 1; *last; --last)
        *last = 0;
}

const char* HistoryLine(int age)
{
    for (const char* line = lastcmd; line < lastcmd + sizeof lastcmd && *line; line += std::strlen(line) + 1) {
        if (--age == 0)
            return line;
    }
    return nullptr;
}

} // namespace fw
