#include "firmware/storage/programs/program_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/text/ascii.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/symbol_writer.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/programs/image_writer.h"
#include "firmware/storage/slots/slot.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/statement_calls.h"

namespace fw {
namespace {

constexpr uint32_t kRamBlockSize = 32;

// The faults that the records would meet in the DEFINEFONT and CSUB blocks, found line by line while the source is
// first tokenised, so that a faulty program is refused while the old one is still whole. The first fault is kept.
class BlockCheck {
public:
    explicit BlockCheck(bool ram_slot) : ram_slot_(ram_slot) {}

    static void Line(void* self, Text tokenised)
    {
        auto& check = *static_cast<BlockCheck*>(self);
        for (StatementWalker walker(tokenised); !check.fault_ && walker.Next();)
            check.Statement(walker);
    }

    // Null when there is none, once every line has been seen. An out-of-range font takes the number.
    const char* Fault()
    {
        if (!fault_ && in_block_)
            fault_ = "Missing END declaration";
        return fault_;
    }
    int64_t number() const { return number_; }
    uint32_t record_bytes() const { return record_bytes_; }

private:
    void Statement(const StatementWalker& walker)
    {
        if (!in_block_ && walker.command() == kDefineFontCommand)
            Font(walker.arguments());
        else if (!in_block_ && walker.command() == cmdCSUB)
            CSub(walker.arguments());
        else if (in_block_ && EndsDataBlock(walker.command()))
            End();
        else if (in_block_)
            Words(walker.statement());
    }

    void Font(Text argument)
    {
        number_ = LeadingInteger(TextView(SkipSpaces(argument + (*argument == '#'))));
        if (number_ < 1 || number_ > kFontSlots)
            fault_ = StandardMessage(Err::OutOfRange);
        else if (IsReservedFont(number_))
            fault_ = ram_slot_ ? "Cannot redefine fonts 1, 6, or 7" : "Cannot redefine fonts 1, 6 or 7";
        else
            Begin(true);
    }

    void CSub(Text arguments)
    {
        if (!StartsName(*arguments)) {
            fault_ = "Function name";
            return;
        }
        Begin(false);
        const Text rest = SkipSpaces(SkipName(arguments));
        if (std::all_of(rest, rest + 3, [](uint8_t c) { return common::HexDigitValue(c) >= 0; }))
            Words(rest);
    }

    void Begin(bool font)
    {
        in_block_ = true;
        font_ = font;
        size_ = 0;
    }

    void Words(Text p)
    {
        for (uint32_t word = 0; !fault_ && !AtStatementEnd(p); p = SkipSpaces(p)) {
            if (!ReadHexWord(p, word))
                fault_ = "Invalid hex word";
            else if (font_ && size_ == 0 && static_cast<uint8_t>(word >> 16) < ' ')
                fault_ = "Can't define non-printing characters";
            size_ += sizeof word;
        }
    }

    void End()
    {
        in_block_ = false;
        record_bytes_ += sizeof(BinaryRecord) + size_;
    }

    bool ram_slot_;
    bool in_block_ = false;
    bool font_ = false;
    uint32_t size_ = 0;
    uint32_t record_bytes_ = 0;
    int64_t number_ = 0;
    const char* fault_ = nullptr;
};

// Stores one program, in the program area or in a RAM slot. The records are made from the hexadecimal words of the
// lines that have just been written.
class ProgramWriter {
public:
    ProgramWriter(const char* source, uint8_t* ram_slot)
        : blocks_(ram_slot != nullptr), source_(source, false, {BlockCheck::Line, &blocks_}), ram_slot_(ram_slot),
          image_(ram_slot ? ram_slot : flash_progmemory)
    {
    }

    // Returns the size that the user is told.
    int Store()
    {
        const uint32_t alignment = ram_slot_ ? kRamBlockSize : kFlashPageSize;
        if (source_.refusal())
            Fail(source_.refusal());
        if (const char* fault = blocks_.Fault())
            Fail(fault, blocks_.number(), 1, kFontSlots);
        if (source_.SizeBeforeRecords(alignment) + blocks_.record_bytes() > kImageLimit)
            Fail(StandardMessage(Err::NotEnoughMemory));

        OpenStream();
        source_.Write(alignment);
        const int statements = WriteRecords();
        FlashWriteWord(kImageMarker);
        FlashWriteClose();

        const int size = source_.line_bytes() + SymTableSize() + 3 + 2 * (statements + 1);
        Finish();
        return size;
    }

private:
    // From here on the old program is gone, even when the erase fails.
    void OpenStream()
    {
        stream_open_ = true;
        if (ram_slot_) {
            std::memset(ram_slot_, kErasedByte, kSlotSize);
            MemWriteInit(ram_slot_);
        } else if (!OpenErasedFlashArea(kProgramOffset)) {
            Fail("Flash erase problem");
        }
    }

    void Finish() const
    {
        source_.Finish();
        SymSetProgram(ProgMemory);
        clearrepeat();
    }

    // Before anything was erased the old program stays, whole. After that the destination is left as the empty
    // program, and a faulty line is shown first, since the error report will no longer find it.
    template <typename... Args>
    [[noreturn]] void Fail(const char* format, Args... args) const
    {
        if (!stream_open_) {
            Finish();
            error(format, args...);
        }
        FlashWriteClose();
        if (image_ == ProgMemory) {
            SymSetProgram(image_);
            PrintFaultyLine(faulty_line_);
            CurrentLinePtr = nullptr;
        }
        if (ram_slot_)
            std::fill_n(std::fill_n(ram_slot_, 3, 0), kSlotSize - 3, kErasedByte);
        else
            EraseStoredProgram();
        Finish();
        error(format, args...);
    }

    // Returns the number of statements.
    int WriteRecords()
    {
        int statements = 0;
        for (StatementWalker walker(image_); source_.line_bytes() > 0 && walker.Next(); ++statements) {
            faulty_line_ = walker.line();
            if (walker.command() == kDefineFontCommand)
                WriteFont(walker);
            else if (walker.command() == cmdCSUB)
                WriteCSub(walker);
        }
        return statements;
    }

    // DEFINEFONT [#]number
    void WriteFont(StatementWalker& walker)
    {
        const Text argument = walker.arguments();
        const int64_t number = LeadingInteger(TextView(SkipSpaces(argument + (*argument == '#'))));
        if (number < 1 || number > kFontSlots)
            Fail(StandardMessage(Err::OutOfRange), number, 1, kFontSlots);
        if (IsReservedFont(number))
            Fail(ram_slot_ ? "Cannot redefine fonts 1, 6, or 7" : "Cannot redefine fonts 1, 6 or 7");
        WriteBlock(BinaryRecord::kFontFlag + number - 1, kEmptyText, walker);
    }

    // CSUB name, and then either a list of types or the first words
    void WriteCSub(StatementWalker& walker)
    {
        if (!StartsName(*walker.arguments()))
            Fail("Function name");
        const Text rest = SkipSpaces(SkipName(walker.arguments()));
        const bool has_words = std::all_of(rest, rest + 3, [](uint8_t c) { return common::HexDigitValue(c) >= 0; });
        WriteBlock(walker.statement() - image_, has_words ? rest : kEmptyText, walker);
    }

    // Leaves the walker at the block's END.
    void WriteBlock(uint32_t key, Text first_words, StatementWalker& walker)
    {
        BinaryRecord record{key, 0};
        StatementWalker measuring = walker;
        ForEachWord(first_words, measuring, [&](uint32_t word) {
            const uint8_t first_character = word >> 16;
            if (record.IsFont() && record.size == 0 && first_character < ' ')
                Fail("Can't define non-printing characters");
            record.size += sizeof word;
        });
        if (FlashWriteCount() + sizeof record + record.size > kImageLimit)
            Fail(StandardMessage(Err::NotEnoughMemory));

        FlashWriteBytes(&record, sizeof record);
        ForEachWord(first_words, walker, FlashWriteWord);
    }

    template <typename Taker>
    void ForEachWord(Text p, StatementWalker& walker, Taker take)
    {
        for (;; p = walker.statement()) {
            for (uint32_t word = 0; !AtStatementEnd(p); p = SkipSpaces(p)) {
                if (!ReadHexWord(p, word))
                    Fail("Invalid hex word");
                take(word);
            }
            if (!walker.Next())
                Fail("Missing END declaration");
            faulty_line_ = walker.line();
            if (EndsDataBlock(walker.command()))
                return;
        }
    }

    BlockCheck blocks_; // before the source, which it watches
    TokenisedSource source_;
    uint8_t* ram_slot_; // null for the program area
    Text image_;
    Text faulty_line_ = nullptr;
    bool stream_open_ = false;
};

void SaveProgram(const char* source, bool announce, uint8_t* ram_slot)
{
    const int size = ProgramWriter(source, ram_slot).Store();
    if (announce) {
        StartNewLine();
        KXPrintf("Saved %d bytes\r\n", size);
    }
}

} // namespace

void SaveProgramToFlash(const char* source, bool announce)
{
    // What was known of the old program points into the area that is about to change.
    ForgetProgramFonts();
    ForgetPreparedProgram();
    RewindData();
    SaveProgram(source, announce, nullptr);
}

void SaveProgramToRAM(const char* source, bool announce, uint8_t* slot)
{
    SaveProgram(source, announce, slot);
}

void EraseStoredLibrary()
{
    safe_flash_range_erase(kLibraryOffset, kSlotSize);
    Option.LIBRARY_FLASH_SIZE = 0;
    Option.LibraryStamp = 0;
    SaveOptions();
}

bool ProgramImageIntact(Text image)
{
    return !StatementWalker(image).Next() || LibraryImageValid(image);
}

namespace {

// The areas that one boot, or one preparation, found damaged and erased, told in one line.
class ErasedAreas {
public:
    void Add(const char* format, int number = 0)
    {
        if (count_ < std::size(names_))
            std::snprintf(names_[count_++], sizeof names_[0], format, number);
    }

    bool empty() const { return count_ == 0; }

    // "Program and flash slot 1 were damaged and have been erased"
    void Print() const
    {
        if (count_ == 0)
            return;
        for (size_t i = 0; i < count_; ++i) {
            KXPrintString(names_[i]);
            KXPrintString(i + 2 < count_ ? ", " : i + 2 == count_ ? " and " : "");
        }
        KXPrintString(count_ == 1 ? " was damaged and has been erased\r\n" : " were damaged and have been erased\r\n");
    }

private:
    char names_[kFlashSlots + 2][16] = {};
    size_t count_ = 0;
};

} // namespace

void DiscardDamagedPrograms()
{
    ErasedAreas erased;
    if (!ProgramImageIntact(flash_progmemory)) {
        EraseStoredProgram();
        erased.Add("Program");
    }
    // A slot may hold a picture or other data instead, which only a program's walk must not meet.
    for (int number = 1; number <= kFlashSlots; ++number) {
        const Slot slot(SlotKind::Flash, number);
        if (!slot.HoldsProgram() || slot.HoldsLibrary() || ProgramImageIntact(slot.Address()))
            continue;
        safe_flash_range_erase(FlashSlotOffset(number), kSlotSize);
        erased.Add(erased.empty() ? "Flash slot %d" : "flash slot %d", number);
    }
    if (FlashLibraryStored() && !LibraryImageValid(flash_libmemory)) {
        EraseFlashLibrary();
        erased.Add(erased.empty() ? "Library" : "the library");
    }
    erased.Print();
}

const char* DiscardDamagedImage(bool library)
{
    CurrentLinePtr = nullptr;
    if (library && !RamLibMemory && FlashLibraryStored()) {
        EraseStoredLibrary();
        return "Library";
    }
    if (!library && ProgMemory == flash_progmemory) {
        EraseStoredProgram();
        return "Program";
    }
    return nullptr;
}

} // namespace fw
