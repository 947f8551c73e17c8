#include "firmware/storage/programs/library_builder.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/programs/image_writer.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// The program's lines lose their comments and spare spaces. Their names are spelled out, since the library's symbol
// table, which the old lines still refer to, does not hold them.
class LibraryBuilder {
public:
    explicit LibraryBuilder(std::span<uint8_t> buffer)
        : buffer_(buffer.first(std::min<size_t>(buffer.size(), kSlotSize)))
    {
    }

    std::span<const uint8_t> Build(const ImageParts& library, const ImageParts& program)
    {
        Put(library.lines);
        const size_t first_new_line = size_;
        for (Text line = ProgMemory; *line == kLineStart; line = NextLine(line))
            PutLine(line);
        PutEndOfLines();

        if (const auto symbols = Put(library.symbols); !symbols.empty())
            reinterpret_cast<SymbolTable*>(symbols.data())->own_offset = symbols.data() - buffer_.data();
        Put(library.records);
        PutProgramRecords(program, first_new_line);
        PutMarker();
        return buffer_.first(size_);
    }

private:
    std::span<uint8_t> Put(std::span<const uint8_t> bytes)
    {
        if (bytes.size() > buffer_.size() - size_)
            error("Library too big");
        const std::span<uint8_t> place = buffer_.subspan(size_, bytes.size());
        std::ranges::copy(bytes, place.begin());
        size_ += bytes.size();
        return place;
    }

    void Put(uint8_t byte) { Put({&byte, 1}); }
    void Put(Text begin, Text end) { Put({begin, end}); }
    void PutMarker() { Put({reinterpret_cast<Text>(&kImageMarker), sizeof kImageMarker}); }

    void PutEndOfLines()
    {
        constexpr int kEndAndSpareBytes = 6;
        for (int i = 0; i < kEndAndSpareBytes || size_ % sizeof kImageMarker != 0; ++i)
            Put(0);
        PutMarker();
    }

    void PutProgramRecords(const ImageParts& program, size_t first_new_line)
    {
        const size_t first_record = size_;
        for (const BinaryRecord& record : program) {
            const auto copy = Put({reinterpret_cast<Text>(&record), sizeof record + record.size});
            if (!record.IsFont())
                reinterpret_cast<BinaryRecord*>(copy.data())->key = kImageMarker;
        }
        AssignCSubKeys(buffer_.data(), &buffer_[first_new_line], buffer_.subspan(first_record, size_ - first_record));
    }

    // Whether a statement is kept, which also follows the blocks whose data have become records.
    bool Keeps(Text statement)
    {
        const int command = commandtbl_at(statement);
        if (in_block_) {
            in_block_ = !EndsDataBlock(command);
            return !in_block_;
        }
        in_block_ = command == cmdCSUB || command == kDefineFontCommand;
        return command != cmdREM && !AtStatementEnd(statement);
    }

    void PutLine(Text line)
    {
        const size_t start = size_;
        const Text end = NextLine(line);
        const bool is_jump_target = LineNumberOf(line) != 0 || !LabelOf(line).empty();
        PutHeader(line);
        const size_t first_statement = size_;
        for (Text p = SkipLineHeader(line); p < end; p = SkipSpaces(StatementEnd(p) + 1)) {
            if (Keeps(p))
                PutStatement(p);
        }
        if (size_ == first_statement) {
            if (!is_jump_target) {
                size_ = start;
                return;
            }
            Put(' ');
            Put(0);
        }
        buffer_[start + 1] = std::min<size_t>(size_ - start, kLongLineSkip);
    }

    void PutHeader(Text line)
    {
        Put(line, line + kLineHeaderSize + (LineNumberOf(line) != 0 ? kLineNumberSize : 0));
        if (const std::string_view label = LabelOf(line); !label.empty()) {
            Put(kLabelMark);
            Put(label.size());
            Put(AsText(label.begin()), AsText(label.end()));
        }
    }

    void PutStatement(Text p)
    {
        while (!AtStatementEnd(p)) {
            if (IsSymbolReference(*p)) {
                const std::string_view name = SymSpelling(p);
                Put(AsText(name.begin()), AsText(name.end()));
                p = SkipName(p);
            } else if (*p == ' ') {
                p = SkipSpaces(p);
                if (!AtStatementEnd(p))
                    Put(' ');
            } else {
                const Text end = *p == '"' ? SkipStringLiteral(p) : p + 1;
                Put(std::exchange(p, end), end);
            }
        }
        Put(0);
    }

    std::span<uint8_t> buffer_;
    size_t size_ = 0;
    bool in_block_ = false;
};

} // namespace

std::span<const uint8_t> BuildExtendedLibrary(std::span<uint8_t> buffer)
{
    const ImageParts library = FlashLibraryStored() ? SplitImage(flash_libmemory) : ImageParts{};
    return LibraryBuilder(buffer).Build(library, SplitImage(ProgMemory));
}

} // namespace fw
