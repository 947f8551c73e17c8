// The program and the library that are in use, and the parts of a stored image:
//
//     lines | zeros | FF FF FF FF | [symbol table] | records of CSUBs and fonts | FF FF FF FF
#pragma once

#include <array>
#include <span>

#include "firmware/editions/edition.h"
#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

extern Text ProgMemory;   // the program area, or the slot that a program runs from
extern Text LibMemory;    // the library in flash or in RAM; it counts only while LibraryInUse
extern Text RamLibMemory; // not null while the library runs from its RAM slot
extern int FlashLoad;     // the slot that the running program came from; 0 for the program area

bool LibraryInUse();

// The library if one is in use, then the program.
struct ImageList {
    std::array<Text, 2> images;
    int first;

    const Text* begin() const { return images.data() + first; }
    const Text* end() const { return images.data() + images.size(); }
};

inline ImageList ImagesInUse()
{
    return {{LibMemory, ProgMemory}, LibraryInUse() ? 0 : 1};
}

// Goes back to the library in flash.
void RamLibRelease();

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline bool InImage(Text image, Text position)
{
    return reinterpret_cast<uintptr_t>(position) - reinterpret_cast<uintptr_t>(image) < kEdition.slot_size;
}

inline bool InProgramMemory(Text position)
{
    return InImage(ProgMemory, position);
}

inline bool InLibrary(Text position)
{
    return InImage(LibMemory, position) && LibraryInUse();
}
#endif

// The line that holds a position of the program or the library; null for any other.
Text LineOf(Text position);

// Whether an image begins with the '# line that names the file it was loaded from. That line is neither listed,
// saved nor counted.
bool HasHeaderLine(Text image);

inline constexpr uint32_t kImageMarker = 0xFFFFFFFF; // ends the text part, and also the records

// The data of one CSUB or DEFINEFONT block follows its record.
struct BinaryRecord {
    static constexpr uint32_t kFontFlag = 0x80000000;

    uint32_t key;  // the offset of the CSUB statement in the image, or kFontFlag + the font's number - 1
    uint32_t size; // of the data, in bytes

    bool IsEnd() const { return key == kImageMarker || size >= 0xFFFFFFFC; }
    bool IsFont() const { return key & kFontFlag; }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    const BinaryRecord* Next() const { return reinterpret_cast<const BinaryRecord*>(Data() + (size & ~3u)); }
};

// The first records of the prepared program and library; null when there is no such image.
extern const BinaryRecord* CFunctionFlash;
extern const BinaryRecord* CFunctionLibrary;

// Where the parts of an image lie. A part that is missing or damaged is empty.
struct ImageParts {
    std::span<const uint8_t> lines; // up to and including the zero that ends the last statement
    std::span<const uint8_t> symbols;
    std::span<const uint8_t> records; // without the marker that ends them
    bool intact = false;

    // For range-for over the records.
    struct RecordIterator {
        const BinaryRecord* record;

        const BinaryRecord& operator*() const { return *record; }
        void operator++() { record = record->Next(); }
        bool operator==(const RecordIterator&) const = default;
    };
    RecordIterator begin() const { return {reinterpret_cast<const BinaryRecord*>(records.data())}; }
    RecordIterator end() const { return {reinterpret_cast<const BinaryRecord*>(records.data() + records.size())}; }
};

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// Keeps within `size` bytes, whatever the image holds.
ImageParts SplitImage(Text image, uint32_t size = kEdition.slot_size);

// Whether an image is whole and holds at least one line.
bool LibraryImageValid(Text image, uint32_t size = kEdition.slot_size);
#endif

} // namespace fw

#pragma GCC visibility pop
