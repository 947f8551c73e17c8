// The area of the compiled stream: building, reusing and mapping an image, and finding a statement's record.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "common/codec/crc.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_compiler.h"
#include "firmware/interpreter/stream/stream_operations.h"
#include "firmware/interpreter/symbols.h"
#include "platform/faults.h"

namespace fw {

constinit CompileMode RBMode = CompileMode::Off;
constinit bool RBLive = false;
constinit const char* RBWhy = nullptr;
constinit uint32_t RBNeed = 0;
constinit uint32_t RBCompiles = 0;
constinit uint32_t RBReused = 0;
constinit uint32_t RBRan = 0;
constinit uint32_t RBCode = 0;
constinit uint32_t RBMiss = 0;

namespace stream {
namespace {

// Mixed into the build id, so that a change of the stream's own format is never mistaken for the old one.
constexpr uint32_t kFormatSalt = 0x51C0DE26;
constexpr uint32_t kShadowBit = 0x80000000;
// The places that the index keeps found: as many as the GOSUBs of a long program return to.
constexpr int kCacheShift = 9;
constexpr int kCacheEntries = 1 << kCacheShift;
constexpr uintptr_t RBAbsent = 1; // a key known to have no record

// The record of a FUNCTION's body that compiled code calls, found once for each mapping of the image: a call from
// compiled code looks for it at every depth of a recursion.
struct KeptBody {
    Text body;
    const uint8_t* record;
};
constinit std::array<KeptBody, 16> kept_bodies{};

constexpr common::CrcModel kJamCrc{32, 0x04C11DB7, 0xFFFFFFFF, 0, true, true};

struct CacheEntry {
    uint32_t key;
    uintptr_t record; // 0 for an empty entry, RBAbsent for none
};

// The mapped image, at the start of the area.
constinit const StreamHeader* RBBase = nullptr;
constinit std::array<CacheEntry, kCacheEntries> RBCache = {};

uint32_t Crc(const void* bytes, size_t length)
{
    return common::CrcOf(kJamCrc, {static_cast<const uint8_t*>(bytes), length});
}

uint32_t AreaOffsetOf(uint32_t block_offset, uint32_t bytes)
{
    return (block_offset + bytes + 255) & ~255u;
}

const uint16_t* RBTab()
{
    return reinterpret_cast<const uint16_t*>(RBSlotBase() + RBBase->tab_offset);
}

const uint8_t* RBMap()
{
    return RBSlotBase() + RBBase->map_offset;
}

// One 256-byte page of the area in flash.
void RBFlashPage(uint32_t area_offset, const uint8_t* page)
{
    safe_flash_range_program(kCompiledStreamOffset + area_offset, page, kFlashPageSize);
}

void RBMapStream()
{
    RBBase = reinterpret_cast<const StreamHeader*>(RBSlotBase());
    RBCache.fill({});
    kept_bodies.fill({});
    ForgetLoopTargets();
    ForgetOnTargets();
    RBLive = true;
}

StreamHeader ExpectedHeader()
{
    StreamHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.format = kFormat;
    header.header_length = kHeaderSize;
    header.build_id = RBBuildId();
    header.program_crc = RBImageCrc(ProgMemory);
    header.library_crc = LibraryPresent() ? RBImageCrc(LibMemory) : 0;
    return header;
}

bool HeaderValid(const StreamHeader& expected)
{
    const auto* area = reinterpret_cast<const StreamHeader*>(RBSlotBase());
    return std::memcmp(area, &expected, kReuseBytes) == 0 &&
           area->header_crc == Crc(area, offsetof(StreamHeader, header_crc));
}

// 0 when the header's own fields put the body outside the area.
uint32_t BodyLength(const StreamHeader& header)
{
    const uint64_t end = uint64_t{header.records_offset} + header.records_length;
    return header.records_offset >= kMapOffset && end <= AreaSize() ? static_cast<uint32_t>(end - kMapOffset) : 0;
}

uint32_t BodyCrc(const StreamHeader& header)
{
    return Crc(RBSlotBase() + kMapOffset, BodyLength(header));
}

// A body in flash may have been damaged since it was written, by a kill while it was written or in the flash image
// between two sessions, and a program that ran from it would jump through whatever the damage left. Nothing but a
// build writes the area while the firmware runs, so a body is checked once a boot, and one that a build has just
// written not at all. One in PSRAM holds the executor's caches, which change as it runs, and does not outlive the
// power.
constinit uint32_t RBCheckedHeader = 0; // the header CRC of the body known to be whole, 0 for none
constinit bool RBChecked = false;

bool ImageValid(const StreamHeader& expected)
{
    if (!HeaderValid(expected))
        return false;
    const auto* header = reinterpret_cast<const StreamHeader*>(RBSlotBase());
    if (UsingPsram() || (RBChecked && RBCheckedHeader == header->header_crc))
        return true;
    RBChecked = BodyLength(*header) != 0 && Read<uint32_t>(RBSlotBase() + kBodyCrcOffset) == BodyCrc(*header);
    RBCheckedHeader = header->header_crc;
    return RBChecked;
}

void ClearAreaStart(uint32_t needed)
{
    if (UsingPsram()) {
        std::memset(RBSlotBase(), 0, kMapOffset);
        return;
    }
    safe_flash_range_erase(kCompiledStreamOffset, (needed + kFlashSectorSize - 1) & ~(kFlashSectorSize - 1));
}

void WriteHeader(StreamHeader header)
{
    header.header_crc = Crc(&header, offsetof(StreamHeader, header_crc));
    if (UsingPsram()) {
        std::memcpy(RBSlotBase(), &header, sizeof header);
        return;
    }
    std::array<uint8_t, kFlashPageSize> page;
    page.fill(0xFF);
    std::memcpy(page.data(), &header, sizeof header);
    const uint32_t body_crc = BodyCrc(header);
    std::memcpy(page.data() + kBodyCrcOffset, &body_crc, sizeof body_crc);
    RBFlashPage(0, page.data());
    RBChecked = true;
    RBCheckedHeader = header.header_crc;
}

void Build(StreamHeader header)
{
    const WalkResult counted = RBWalkAll(nullptr, 0, 0);
    const uint32_t program_blocks = (counted.program_length >> kBlockShift) + 1;
    const uint32_t library_blocks = LibraryPresent() ? (counted.library_length >> kBlockShift) + 1 : 0;
    const uint32_t blocks = program_blocks + library_blocks + 1;
    const uint32_t tab_offset = AreaOffsetOf(kMapOffset, counted.entries * 8);
    const uint32_t records_offset = AreaOffsetOf(tab_offset, blocks * 2);
    RBNeed = records_offset + counted.record_bytes;
    if (counted.overflow || counted.entries > 0xFFFF || RBNeed > AreaSize()) {
        RBWhy = "too big for the slot";
        return;
    }

    ClearAreaStart(RBNeed);
    ImageWriter writer(kMapOffset, tab_offset, records_offset);
    const WalkResult written = RBWalkAll(&writer, program_blocks, blocks);
    writer.Flush();

    header.entries = written.entries;
    header.records_offset = records_offset;
    header.records_length = written.record_bytes;
    header.map_offset = kMapOffset;
    header.map_length = written.entries * 8;
    header.tab_offset = tab_offset;
    header.RBNbProg = program_blocks;
    header.RBNTab = blocks;
    WriteHeader(header);
    ++RBCompiles;
    RBMapStream();
}

} // namespace

bool UsingPsram()
{
    return PSRAMsize != 0;
}

uint8_t* RBSlotBase()
{
    if (UsingPsram())
        return reinterpret_cast<uint8_t*>(kPsramBase + PSRAMsize + kPsramCompiledStreamOffset);
    return FlashAddress(kCompiledStreamOffset);
}

uint32_t AreaSize()
{
    return kCompiledStreamFlashSize;
}

bool LibraryPresent()
{
    return RamLibMemory || FlashLibraryStored();
}

ImageWriter::ImageWriter(uint32_t map_offset, uint32_t tab_offset, uint32_t records_offset)
    : map_{map_offset, {}}, tab_{tab_offset, {}}, records_{records_offset, {}}
{
    for (Part* part : {&map_, &tab_, &records_})
        std::memset(part->page, 0xFF, sizeof part->page);
}

void ImageWriter::RBPut(Part& part, const void* bytes, uint32_t length)
{
    if (UsingPsram()) {
        std::memcpy(RBSlotBase() + part.position, bytes, length);
        part.position += length;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const uint32_t in_page = part.position & (kFlashPageSize - 1);
        const uint32_t take = std::min(length, kFlashPageSize - in_page);
        std::memcpy(part.page + in_page, p, take);
        part.position += take;
        p += take;
        length -= take;
        if ((part.position & (kFlashPageSize - 1)) == 0) {
            RBFlashPage(part.position - kFlashPageSize, part.page);
            std::memset(part.page, 0xFF, sizeof part.page);
        }
    }
}

void ImageWriter::RBFlush(Part& part)
{
    if (UsingPsram() || (part.position & (kFlashPageSize - 1)) == 0)
        return;
    RBFlashPage(part.position & ~(kFlashPageSize - 1), part.page);
}

void ImageWriter::Map(uint32_t key)
{
    const uint32_t entry[2] = {key, records_.position};
    RBPut(map_, entry, sizeof entry);
}

void ImageWriter::RBTabTo(int block, uint16_t entries)
{
    while (tab_entries_ <= block) {
        RBPut(tab_, &entries, sizeof entries);
        ++tab_entries_;
    }
}

void ImageWriter::Record(const void* bytes, uint32_t length)
{
    RBPut(records_, bytes, length);
}

void ImageWriter::Flush()
{
    RBFlush(map_);
    RBFlush(tab_);
    RBFlush(records_);
}

} // namespace stream

using namespace stream;

uint32_t RBBuildId()
{
    uint32_t id = platform::CodeModuleBuildHash(reinterpret_cast<uintptr_t>(&RBBuildId));
    id ^= kTokenCount;
    id ^= static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&RBBuildId));
    id ^= static_cast<uint32_t>(kCommandCount) << 12;
    if (RBMode == CompileMode::Shadow)
        id ^= kShadowBit;
    return id ^ kFormatSalt;
}

uint32_t RBImageCrc(Text image)
{
    return Crc(image, kSlotSize);
}

void RBPrepare()
{
    RBLive = false;
    RBWhy = nullptr;
    RBCode = RBMiss = RBRan = 0;
    RBBase = nullptr;
    if (RBMode == CompileMode::Off)
        return;
    if (!SymTabProg) {
        RBWhy = "saved without symbols";
        return;
    }
    if (SymOffLine) {
        RBWhy = "OPTION SYMBOLS OFF";
        return;
    }
    const StreamHeader expected = ExpectedHeader();
    if (ImageValid(expected)) {
        ++RBReused;
        RBMapStream();
        return;
    }
    Build(expected);
}

namespace {

// RBFindBody's way for a body that it does not keep: apart, so that the common way saves no registers.
[[gnu::noinline]] const uint8_t* FindBodyAnew(Text body, KeptBody& kept)
{
    const uint8_t* const record = RBFind(body);
    if (record && !g_KeptFactsOff)
        kept = {body, record};
    return record;
}

} // namespace

const uint8_t* RBFindBody(Text body)
{
    if (!RBLive)
        return nullptr;
    KeptBody& kept = kept_bodies[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(body) * 0x9E3779B1u) >> 28];
    if (kept.body == body)
        return kept.record;
    return FindBodyAnew(body, kept);
}

bool RBInImage(Text p)
{
    return InImage(ProgMemory, p) || (LibraryPresent() && InImage(LibMemory, p));
}

namespace stream {
namespace {

// RBFind's way for a key that its cache does not hold, or a place in the library: apart, so that the common way saves
// no registers.
[[gnu::noinline]] const uint8_t* FindUncached(Text p)
{
    uint32_t key;
    if (InImage(ProgMemory, p))
        key = static_cast<uint32_t>(p - ProgMemory);
    else if (LibraryPresent() && InImage(LibMemory, p))
        key = static_cast<uint32_t>(p - LibMemory) | kLibraryKey;
    else
        return nullptr;

    CacheEntry& slot = RBCache[(key * 0x9E3779B1u) >> (32 - kCacheShift)];
    if (slot.key == key && slot.record)
        return slot.record == RBAbsent ? nullptr : reinterpret_cast<const uint8_t*>(slot.record);
    ++RBMiss;
    slot = {key, RBAbsent};

    const uint32_t block = (key & kLibraryKey ? RBBase->RBNbProg : 0) + ((key >> kBlockShift) & 0x3FFFFFF);
    if (block + 1 >= RBBase->RBNTab)
        return nullptr;
    const uint16_t* const index = RBTab();
    const uint8_t* const map = RBMap();
    for (uint32_t entry = index[block]; entry < index[block + 1]; ++entry) {
        if (Read<uint32_t>(map + entry * 8) == key) {
            slot.record = reinterpret_cast<uintptr_t>(RBSlotBase() + Read<uint32_t>(map + entry * 8 + 4));
            return reinterpret_cast<const uint8_t*>(slot.record);
        }
    }
    return nullptr;
}

} // namespace
} // namespace stream

// A place of the program that the cache holds, as the body of a FUNCTION at each of its calls, is found here alone.
const uint8_t* RBFind(Text p)
{
    if (!RBLive)
        return nullptr;
    if (*p == 0)
        ++p;
    const uint32_t key = static_cast<uint32_t>(p - ProgMemory);
    if (InImage(ProgMemory, p)) {
        const CacheEntry& slot = RBCache[(key * 0x9E3779B1u) >> (32 - kCacheShift)];
        if (slot.key == key && slot.record > RBAbsent)
            return reinterpret_cast<const uint8_t*>(slot.record);
    }
    return FindUncached(p);
}

const char* RBStatus()
{
    static char status[160];
    if (RBMode == CompileMode::Off)
        return "OFF";
    if (RBWhy) {
        if (RBNeed > AreaSize())
            std::snprintf(status, sizeof status, "TEXT: %s (%u of %u bytes)", RBWhy, RBNeed, AreaSize());
        else
            std::snprintf(status, sizeof status, "TEXT: %s", RBWhy);
        return status;
    }
    const bool valid = ProgMemory && HeaderValid(ExpectedHeader());
    const auto* header = reinterpret_cast<const StreamHeader*>(RBSlotBase());
    std::snprintf(status, sizeof status, "%s %u REUSED %u STMTS %u RAN %u MISS %u CODE %u SIZE %u OF %u",
                  RBLive ? "COMPILED" : "NONE", RBCompiles, RBReused, valid ? header->entries : 0, RBCode + RBRan,
                  RBMiss, RBCode, valid ? header->records_offset + header->records_length : 0, AreaSize());
    return status;
}

} // namespace fw
