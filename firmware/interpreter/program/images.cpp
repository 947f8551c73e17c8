/*
 * Keeps track of which images serve as program and library, and divides a stored image into its
 * parts. SplitImage goes through the image from front to back, as each part begins where the one
 * before ends, and returns what it has found as soon as something does not fit. `intact` becomes
 * true only when the marker behind the records is reached. LibraryImageValid rests on that.
 */
#include "firmware/interpreter/program/images.h"

#include <algorithm>
#include <string_view>

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/interpreter/program/flash_map.h"

namespace fw {
namespace {

constexpr uint32_t kWordSize = 4;

// The length of the lines, or `size` when they never end. Skip bytes are not trusted.
uint32_t MeasureLines(Text image, uint32_t size)
{
    if (*image != kLineStart)
        return 0;
    Text p = image;
    const Text end = image + size;
    // Each turn goes just past the zero that ends a statement; another zero there ends the lines.
    while (p < end && *p != 0)
        p = std::find(std::min(SkipLineHeader(p), end), end, 0) + 1;
    // When no zero is found, `p` ends up one past `end`, so it is cut back.
    return std::min(p, end) - image;
}

// The size of the symbol table that starts at `offset`: 0 for none, and more than fits for a damaged one.
uint32_t MeasureSymbols(Text image, uint32_t offset, uint32_t size)
{
    const auto* table = reinterpret_cast<const SymbolTable*>(image + offset);
    if (size - offset < sizeof(SymbolTable) || std::string_view(table->magic, sizeof table->magic) != "SYM1")
        return 0;
    // For a damaged table `size` is more than the space behind any offset above 0, which makes
    // SplitImage stop.
    return table->own_offset == offset && table->size % kWordSize == 0 ? table->size : size;
}

} // namespace

Text ProgMemory = sim_flash + kProgramOffset;
Text LibMemory = sim_flash + kLibraryOffset;
Text RamLibMemory = nullptr;
int FlashLoad = 0;
const BinaryRecord* CFunctionFlash = nullptr;
const BinaryRecord* CFunctionLibrary = nullptr;

bool LibraryInUse()
{
    return RamLibMemory || FlashLibraryStored();
}

void RamLibRelease()
{
    if (!RamLibMemory)
        return;
    RamLibMemory = nullptr;
    LibMemory = flash_libmemory;
    CFunctionLibrary = nullptr;
}

Text LineOf(Text position)
{
    for (const Text image : ImagesInUse()) {
        if (InImage(image, position))
            return LineContaining(image, position);
    }
    return nullptr;
}

bool HasHeaderLine(Text image)
{
    return image[0] == kLineStart && image[kLineHeaderSize] == kCommentMark && image[kLineHeaderSize + 1] == '#';
}

ImageParts SplitImage(Text image, uint32_t size)
{
    ImageParts parts;
    uint32_t at = MeasureLines(image, size);
    parts.lines = {image, at};
    while (at < size && image[at] == 0)
        ++at;
    if (size - at < kWordSize || image[at] != kErasedByte)
        return parts;

    // Goes to the start of the next word, behind the marker: 12 becomes 16.
    at = (at / kWordSize + 1) * kWordSize;
    const uint32_t symbols = MeasureSymbols(image, at, size);
    if (symbols > size - at)
        return parts;
    parts.symbols = {image + at, symbols};

    const uint32_t first_record = at + symbols;
    // `at` never passes `size`, because a record is stepped over only after its data is known to
    // fit; otherwise the unsigned difference would wrap.
    for (at = first_record; size - at >= kWordSize;) {
        // Set before the record at `at` is judged, so a damaged record is left out while those
        // before it are kept.
        parts.records = {image + first_record, at - first_record};
        const auto* record = reinterpret_cast<const BinaryRecord*>(image + at);
        parts.intact = record->key == kImageMarker;
        if (parts.intact || size - at < sizeof(BinaryRecord) || record->size > size - at - sizeof(BinaryRecord))
            break;
        at = reinterpret_cast<Text>(record->Next()) - image;
    }
    return parts;
}

bool LibraryImageValid(Text image, uint32_t size)
{
    return image && *image == kLineStart && SplitImage(image, size).intact;
}

} // namespace fw
