/*
 * Collects source text into storage that the caller lends, and puts a terminating zero behind it
 * after each change. Receive filters a byte, asks Reserve for room and, when crunching, sends it
 * through CrunchData, whose state is shared by all buffers. Constructing a buffer resets that
 * state, so two crunched texts can't be taken in alternately.
 */
#include "firmware/storage/programs/program_text_buffer.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "firmware/interpreter/errors.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/system/console/keys.h"

namespace fw {
namespace {

struct Cruncher {
    bool in_quotes = false;
    bool in_comment = false;
    char last = '\r'; // kept outside quotes

    // Whether to keep the character, whose line end is always CR.
    bool Keeps(char c)
    {
        // A CR right after a kept CR is dropped, which removes blank lines, lines with only a
        // comment and the second half of a CR LF pair: "A\r\n\r\nB" becomes "A\rB".
        if (c == '\r') {
            in_quotes = in_comment = false;
            return std::exchange(last, c) != c;
        }
        in_comment = in_comment || (c == '\'' && !in_quotes);
        if (in_comment)
            return false;
        if (in_quotes) {
            in_quotes = c != '"';
            return true;
        }
        if (c == ' ' && (last == '\r' || last == ' ' || last == ','))
            return false;
        in_quotes = c == '"';
        last = c;
        return true;
    }
} cruncher;

} // namespace

void CrunchData(char*& cursor, char c)
{
    if (c == '\n')
        c = '\r';
    if (c == 0)
        cruncher = {};
    else if (cruncher.Keeps(c))
        *cursor++ = c;
}

ProgramTextBuffer::ProgramTextBuffer(std::span<char> storage, bool crunch, WhenFull when_full)
    : storage_(storage), end_(storage.data()), crunch_(crunch), when_full_(when_full)
{
    *end_ = 0;
    CrunchData(end_, 0);
}

bool ProgramTextBuffer::Reserve(size_t count)
{
    // Strictly less, to leave a byte for the terminator: storage of 10 takes 9 characters.
    if (!overflowed_ && end_ - storage_.data() + count < storage_.size())
        return true;
    if (when_full_ == WhenFull::Raise)
        StandardError(Err::NotEnoughMemory);
    // Once anything is dropped the text is incomplete, so nothing after it is kept either.
    overflowed_ = true;
    return false;
}

void ProgramTextBuffer::Append(std::string_view text)
{
    if (!Reserve(text.size()))
        return;
    end_ = std::ranges::copy(text, end_).out;
    *end_ = 0;
}

void ProgramTextBuffer::AppendHeader(std::string_view path)
{
    Append("'#");
    Append(path);
    Append("\r\n");
}

char ProgramTextBuffer::Receive(int byte)
{
    const char c = byte == '\t' ? ' ' : static_cast<char>(byte);
    if (!IsProgramCharacter(static_cast<uint8_t>(c)) && c != '\r' && c != '\n')
        return 0;
    // Asked before crunching, so in a full buffer even a character that crunching would leave out
    // raises the error or marks the overflow.
    if (!Reserve(1))
        return c;
    if (crunch_)
        CrunchData(end_, c);
    else
        *end_++ = c;
    *end_ = 0;
    return c;
}

} // namespace fw
