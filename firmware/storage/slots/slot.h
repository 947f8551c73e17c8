// The places besides the program area that hold a program or a picture: three slots in flash and five in PSRAM.
#pragma once

#include "firmware/interpreter/arguments.h"

#include <cstdint>
#include <optional>

namespace fw {

enum class SlotKind : uint8_t { Flash, Ram };

// A picture slot starts with this, followed by the rows of 4-bit pixels.
struct SlotPictureHeader {
    static constexpr uint32_t kMaxWidth = 3840;
    static constexpr uint32_t kMaxHeight = 2160;

    uint32_t width;
    uint32_t height;

    bool IsValid() const { return width >= 1 && width <= kMaxWidth && height >= 1 && height <= kMaxHeight; }
};

class Slot {
public:
    // Number 0 of either kind is the program area.
    constexpr Slot(SlotKind kind, int number) : kind_(kind), number_(number) {}

    // In the numbering of the picture statements, where 4 to 8 are the RAM slots.
    static Slot FromImageNumber(int number);
    static int CountOf(SlotKind kind);

    SlotKind kind() const { return kind_; }
    int number() const { return number_; }
    uint8_t* Address() const; // "PSRAM not enabled"

    bool IsBlank() const;
    bool HoldsProgram() const;
    bool HoldsLibrary() const;
    std::optional<SlotPictureHeader> Picture() const;

    void RequireProgram() const;
    void RefuseIfLibrary() const;
    void RefuseIfRunning() const;

    // All that must hold before new contents go in; without `overwrite` the slot must be empty.
    void CheckWritable(bool overwrite) const;

    void Erase() const;

    // Erases the slot and opens the stream of flash_writer.h on it; close that with FlashWriteClose.
    void BeginWrite() const;

    // Replaces the contents by a whole image.
    void CopyFrom(const uint8_t* image) const;

private:
    bool InFlash() const { return kind_ == SlotKind::Flash || number_ == 0; }
    uint32_t FlashOffset() const;

    SlotKind kind_;
    int number_;
};

// Makes the slot the image that RUN and LIST work on.
void SelectProgram(Slot slot);

// The arguments "n, file$ [, O | OVERWRITE]" of the statements that fill a slot from a file.
struct SlotFileArguments {
    int number;
    char* file_name;
    bool overwrite;
};
SlotFileArguments ReadSlotFileArguments(Text text, int highest_number);

} // namespace fw
