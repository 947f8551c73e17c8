/*
 * Lists the tokenised program into a heap buffer as plain text for sending, or clears it away to
 * make such a buffer for receiving. Both directions obtain their buffer from TakeTextBuffer after
 * releasing what they no longer need. Sending gives up variables, sound and frame buffers but
 * keeps the program image, since that is what it reads.
 */
#include "firmware/storage/transfers/program_transfer.h"

#include <algorithm>
#include <cstring>

#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sound/sound.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/programs/program_files.h"

namespace fw {
namespace {

// What stays free of the heap beside the buffer, and the margin that a sent text must leave.
constexpr int kBufferReserve = 7168;
constexpr int kTextMargin = 256;

bool IsNameComment(const char* line)
{
    return line[0] == '\'' && line[1] == '#';
}

} // namespace

std::span<char> ProgramReceiveBuffer()
{
    ClearProgram(true);
    return TakeTextBuffer(kBufferReserve);
}

std::span<const char> ProgramToText(char* name)
{
    // These go before TakeTextBuffer so that the heap they held can become part of the buffer.
    closeframebuffer();
    CloseAudio(true);
    ClearVars(0);
    StructTableForget();
    const std::span<char> buffer = TakeTextBuffer(kBufferReserve);
    const size_t limit = buffer.size() - kTextMargin;
    if (name)
        *name = 0;

    size_t length = 0;
    ListedLine listed;
    // llist writes one line as text and returns the start of the next; the walk ends at the first
    // position without a line-start token.
    for (Text line = ProgMemory; *line == kLineStart;) {
        const bool first = line == ProgMemory;
        line = llist(listed, line);
        if (first && IsNameComment(listed.data())) {
            if (name)
                *std::copy_n(listed.data() + 2, std::min<size_t>(std::strlen(listed.data() + 2), kTransferNameSize - 1),
                             name) = 0;
            continue;
        }
        const size_t size = std::strlen(listed.data());
        // The 2 is for CR and LF. `limit` lies 256 bytes below the end of the buffer, so the
        // closing NUL has room too.
        if (length + size + 2 > limit)
            StandardError(Err::NotEnoughMemory);
        std::memcpy(buffer.data() + length, listed.data(), size);
        length += size;
        buffer[length++] = '\r';
        buffer[length++] = '\n';
    }
    // Drops the last LF: lines A and B become A CR LF B CR, length 5, and the NUL replaces the LF.
    // An empty program gives length 0.
    if (length > 0)
        --length; // the text ends with CR
    buffer[length] = 0;
    return {buffer.data(), length};
}

void TransferBaseName(char* out, const char* path, bool colon)
{
    const char* base = path;
    // The base moves behind each separator in turn, so the last one decides: "A:/dir/x.bas" gives
    // "x.bas", and a path that ends in a separator gives an empty name.
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\' || (colon && *p == ':'))
            base = p + 1;
    }
    const size_t length = std::min<size_t>(std::strlen(base), kTransferNameSize - 1);
    *std::copy_n(base, length, out) = 0;
}

} // namespace fw
