#include "firmware/storage/programs/image_writer.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbol_writer.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/console/keys.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr const char* kLineTooLong = "Line is too long";
constexpr uint32_t kZerosAfterLines = 5; // the end of the program, and four spare

// Cuts a text into lines, one at a time, in `inpbuf`.
class SourceLines {
public:
    explicit SourceLines(const char* source) : p_(source) {}

    // The line end after the last line does not start another, and neither does a stray last byte.
    bool AtEnd() const { return p_[0] == 0 || (p_[1] == 0 && !IsProgramCharacter(static_cast<uint8_t>(p_[0]))); }

    // False for a line that is too long.
    bool Read()
    {
        size_t length = 0;
        for (;;) {
            if (!AppendPhysicalLine(length))
                return false;
            const char continuation[] = {' ', static_cast<char>(Option.continuation)};
            if (!Option.continuation || !std::string_view(inpbuf, length).ends_with({continuation, 2}))
                break;
            length -= sizeof continuation;
        }
        inpbuf[length] = 0;
        return true;
    }

private:
    bool AppendPhysicalLine(size_t& length)
    {
        for (; *p_ != 0 && *p_ != '\r' && *p_ != '\n'; ++p_) {
            const int width = *p_ == '\t' ? 2 - length % 2 : IsProgramCharacter(static_cast<uint8_t>(*p_));
            if (length + width > kMaxSourceLine)
                return false;
            std::fill_n(inpbuf + length, width, *p_ == '\t' ? ' ' : *p_);
            length += width;
        }
        p_ += p_[0] == '\r' && p_[1] == '\n' ? 2 : p_[0] != 0;
        return true;
    }

    const char* p_;
};

// Hands each tokenised line to `take`. Returns the reason for stopping early, or null.
template <typename Taker>
const char* TokeniseEveryLine(const char* source, Taker take)
{
    // Each pass starts at the top of the program: nothing of where the last one ended, inside an unfinished block of
    // hexadecimal words say, may change how these lines are tokenised, or they would not fit the space measured.
    multi = false;
    tokenise_insub = false;
    SymRawBlock = false;
    for (SourceLines lines(source); !lines.AtEnd();) {
        if (!lines.Read())
            return kLineTooLong;
        // While names are being counted they are spelled out, and a line may be too long only for that reason.
        if (tokenise(false) != 0 && SymMode != SymbolMode::Counting)
            return tokenise_refusal ? tokenise_refusal : kLineTooLong;
        take(std::span<const uint8_t>(tknbuf, *tknbuf ? NextLine(tknbuf) - tknbuf : 0));
    }
    return nullptr;
}

uint32_t MarkerOffset(uint32_t line_bytes, uint32_t alignment)
{
    return (line_bytes + kZerosAfterLines + alignment - 1) / alignment * alignment;
}

} // namespace

TokenisedSource::TokenisedSource(const char* source, bool library, Watcher watcher) : source_(source)
{
    std::ranges::copy(tknbuf, command_line_.begin());
    if (SymBegin(source)) {
        SymLibSave = library;
        do
            TokeniseEveryLine(source, [](auto) {});
        while (SymRetry());
        SymRank();
    }
    refusal_ = TokeniseEveryLine(source, [this, watcher](auto line) {
        line_bytes_ += line.size();
        if (watcher.line && !line.empty())
            watcher.line(watcher.context, line.data());
    });
}

uint32_t TokenisedSource::SizeBeforeRecords(uint32_t alignment) const
{
    return MarkerOffset(line_bytes_, alignment) + sizeof kImageMarker + SymTableSize();
}

void TokenisedSource::Write(uint32_t alignment) const
{
    TokeniseEveryLine(source_, [](auto line) { FlashWriteBytes(line.data(), line.size()); });
    while (FlashWriteCount() < MarkerOffset(line_bytes_, alignment))
        FlashWriteByte(0);
    FlashWriteWord(kImageMarker);
    SymTableWrite(FlashWriteByte, FlashWriteCount());
}

void TokenisedSource::Finish() const
{
    SymEnd();
    multi = false;
    std::ranges::copy(command_line_, tknbuf);
}

bool OpenErasedFlashArea(uint32_t offset)
{
    FlashWriteInit(offset);
    safe_flash_range_erase(offset, kSlotSize);
    if (std::ranges::all_of(std::span(FlashAddress(offset), kSlotSize), [](uint8_t b) { return b == kErasedByte; }))
        return true;
    FlashWriteClose();
    return false;
}

bool ReadHexWord(Text& p, uint32_t& word)
{
    for (int i = 0; i < 8; ++i, ++p) {
        const int digit = common::HexDigitValue(*p);
        if (digit < 0)
            return false;
        word = word << 4 | digit;
    }
    return true;
}

void AssignCSubKeys(Text image, Text first, std::span<uint8_t> records)
{
    StatementWalker walker(first);
    for (size_t at = 0; at < records.size();) {
        auto& record = *reinterpret_cast<BinaryRecord*>(&records[at]);
        at += sizeof record + record.size;
        while (record.key == kImageMarker && walker.NextCommand()) {
            if (walker.command() == cmdCSUB)
                record.key = walker.statement() - image;
        }
    }
}

} // namespace fw
