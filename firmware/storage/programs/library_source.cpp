#include "firmware/storage/programs/library_source.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "common/codec/fnv.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/programs/image_writer.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/system/console/keys.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/options/option_store.h"

namespace fw {
namespace {

constexpr int kMaxEmbeddedRoutines = 20;
constexpr uint32_t kRamLibraryLimit = kSlotSize - 16; // the slot ends with the library's stamp

// Reads the files once to measure them, with no buffers, and again to fill the buffers.
class LibraryScan {
public:
    LibraryScan() = default;
    LibraryScan(std::span<char> text, std::span<uint8_t> records) : text_(text), records_(records) {}

    uint32_t hash() const { return hash_; }
    size_t text_size() const { return text_size_; }
    size_t records_size() const { return records_size_; }

    bool ScanFiles(std::span<const FilePath> files)
    {
        return std::ranges::all_of(files, [this](const FilePath& path) { return lib_scan(path); });
    }

private:
    [[noreturn]] void Fail(const char* message) const
    {
        ForceFileClose(fnbr_);
        error(message);
    }

    bool lib_scan(const FilePath& path)
    {
        fnbr_ = OpenOnFreeNumber(path.WithDrive(), FileMode::Input);
        if (fnbr_ == 0)
            return false;
        while (!FileEOF(fnbr_)) {
            char line[kMaxSourceLine + 1];
            ReadLine(line);
            TakeLine(AsText(line));
        }
        if (open_record_)
            Fail("Missing END declaration");
        FileClose(fnbr_);
        return true;
    }

    // The LF of a CR LF pair reads as an empty line, and those are dropped.
    void ReadLine(char* line)
    {
        size_t length = 0;
        while (!FileEOF(fnbr_)) {
            const char c = FileGetChar(fnbr_) & 0x7F;
            hash_ = common::Fnv1aStep(hash_, c);
            if (c == '\r' || c == '\n')
                break;
            if (c != '\t' && !IsPrintableKey(c))
                continue;
            if (length == kMaxSourceLine)
                Fail("Line is too long");
            line[length++] = c == '\t' ? ' ' : c;
        }
        line[length] = 0;
    }

    void TakeLine(Text line)
    {
        if (open_record_) {
            if (!checkstring(line, "END"))
                return TakeHexWords(SkipSpaces(line));
            CloseRecord();
        } else if (const Text number = checkstring(line, "DEFINEFONT")) {
            OpenRecord(FontKey(number));
        } else if (checkstring(line, "CSUB") || checkstring(line, "CFUNCTION")) {
            OpenRecord(kImageMarker);
        } else if (AtStatementEnd(SkipSpaces(line))) {
            return;
        }
        Put(text_, text_size_, line, TextView(line).size());
        Put(text_, text_size_, "\n", 1);
    }

    uint32_t FontKey(Text argument) const
    {
        const int64_t number = LeadingInteger(TextView(SkipSpaces(argument + (*argument == '#'))));
        if (number < 1 || number > kFontSlots)
            Fail("Font number");
        if (IsReservedFont(number))
            Fail("Cannot redefine fonts 1, 6, or 7");
        return BinaryRecord::kFontFlag + number - 1;
    }

    void OpenRecord(uint32_t key)
    {
        if (++routines_ > kMaxEmbeddedRoutines)
            Fail("Too many embedded routines");
        const BinaryRecord record{key, 0};
        open_record_ = records_size_;
        Put(records_, records_size_, &record, sizeof record);
    }

    void CloseRecord()
    {
        if (records_.data()) {
            auto& record = *reinterpret_cast<BinaryRecord*>(&records_[*open_record_]);
            record.size = records_size_ - *open_record_ - sizeof record;
        }
        open_record_.reset();
    }

    void TakeHexWords(Text p)
    {
        for (uint32_t word = 0; !AtStatementEnd(p); p = SkipSpaces(p)) {
            if (!ReadHexWord(p, word) || (*p != ' ' && !AtStatementEnd(p)))
                Fail("Invalid hex word");
            Put(records_, records_size_, &word, sizeof word);
        }
    }

    template <typename Byte>
    void Put(std::span<Byte> buffer, size_t& used, const void* data, size_t size) const
    {
        if (buffer.data()) {
            if (used + size > buffer.size()) // the file has grown since it was measured
                Fail("Library too big");
            std::memcpy(&buffer[used], data, size);
        }
        used += size;
    }

    std::span<char> text_;
    std::span<uint8_t> records_;
    size_t text_size_ = 0;
    size_t records_size_ = 0;
    std::optional<size_t> open_record_; // where the record of the block being read starts
    uint32_t hash_ = common::kFnv1aStart;
    int routines_ = 0;
    int fnbr_ = 0;
};

void CheckSourceFile(const FilePath& path)
{
    const int size = FileSize(path.WithDrive());
    if (size == 0 && ExistsFile(path.WithDrive()) > 0)
        error("$ is empty", path.Name());
    if (size <= 0)
        error("File not found");
    if (size > static_cast<int>(kSlotSize))
        error("File size % cannot exceed %", size, kSlotSize);
}

// The stored library is marked as gone until its successor is complete.
bool OpenLibraryArea()
{
    ForgetProgramFonts();
    EraseStoredLibrary();
    return OpenErasedFlashArea(kLibraryOffset);
}

void MarkLibraryStored(uint32_t hash)
{
    Option.LIBRARY_FLASH_SIZE = kSlotSize;
    Option.LibraryStamp = hash;
    SaveOptions();
}

} // namespace

std::optional<LibrarySource> FileLoadLibrary(std::span<const FilePath> files, uint32_t stored_hash)
{
    std::ranges::for_each(files, CheckSourceFile);
    LibraryScan measured;
    if (!measured.ScanFiles(files) || (stored_hash != 0 && measured.hash() == stored_hash))
        return std::nullopt;

    const std::span text(GetTempArray<char>(measured.text_size() + 4), measured.text_size());
    const std::span records(GetTempArray<uint8_t>(measured.records_size() + 1), measured.records_size());
    LibraryScan collected(text, records);
    if (!collected.ScanFiles(files))
        return std::nullopt;
    return LibrarySource{text.data(), records.first(collected.records_size()), collected.hash()};
}

void SaveLibraryImage(const LibrarySource& source, uint8_t* ram_slot)
{
    const TokenisedSource lines(source.text, true);
    const auto fail = [&](const char* message) {
        lines.Finish();
        error(message);
    };
    if (lines.refusal())
        fail(lines.refusal());
    if (lines.SizeBeforeRecords(kFlashPageSize) + source.records.size() > (ram_slot ? kRamLibraryLimit : kImageLimit))
        fail("Library too big");

    if (ram_slot) {
        ForgetProgramFonts();
        std::memset(ram_slot, 0, kSlotSize);
        MemWriteInit(ram_slot);
    } else if (!OpenLibraryArea()) {
        fail("Flash erase problem");
    }
    lines.Write(kFlashPageSize);
    const Text image = ram_slot ? ram_slot : flash_libmemory;
    AssignCSubKeys(image, image, source.records);
    FlashWriteBytes(source.records.data(), source.records.size());
    FlashWriteWord(kImageMarker);
    FlashWriteClose();
    lines.Finish();
    clearrepeat();
    if (!ram_slot)
        MarkLibraryStored(source.hash);
}

void StoreLibraryImage(std::span<const uint8_t> image)
{
    if (!OpenLibraryArea())
        error("Flash erase problem");
    FlashWriteBytes(image.data(), image.size());
    FlashWriteClose();
    MarkLibraryStored(0);
}

} // namespace fw
