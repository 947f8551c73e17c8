/*
 * Stores BMP pictures in slots as a header followed by rows of packed 4-bit pixels, and hands them
 * out as images that point straight into the slot. FlashLoadImage settles the slot before it turns
 * to the file, then decodes the file twice: CheckPictureFile drops the pixels, and StorePicture
 * writes them. SlotPicture relies on the layout that StorePicture writes, so the two must change
 * together.
 */
#include "firmware/graphics/pictures/slot_pictures.h"

#include "firmware/graphics/colours.h"
#include "firmware/graphics/pictures/bmp_decoder.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/slots/slot.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

bool FitsSlot(const SlotPictureHeader& header)
{
    return sizeof header + NibbleBytes(header.width) * header.height <= kSlotSize;
}

// Decodes all of it, so that a damaged file fails before the slot is erased.
SlotPictureHeader CheckPictureFile(FileReader& file)
{
    const PictureSize size = decodeBMPheader(file);
    const SlotPictureHeader header = {static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height)};
    if (!header.IsValid())
        error("Invalid BMP file");
    if (!FitsSlot(header))
        error("Image too large for slot");
    decodeBMP(file, RowOrder::AsStored, [](int, PictureRow) { return true; });
    return header;
}

void StorePicture(FileReader& file, const SlotPictureHeader& header, const Slot& slot)
{
    // One packed row, reused for the whole picture. It is taken before BeginWrite, so that a
    // failure to get the memory comes before the slot is touched.
    const std::span<uint8_t> packed = TakeScratch<uint8_t>(NibbleBytes(header.width));
    slot.BeginWrite();
    FlashWriteBytes(&header, sizeof header);
    // Rows go into the slot in the order they arrive, directly behind the header, so they must
    // come top row first.
    decodeBMP(file, RowOrder::TopFirst, [&](int, PictureRow row) {
        for (size_t x = 0; x < row.size(); ++x)
            SetNibble(packed.data(), x, RGB121(ColourOf(row[x])));
        FlashWriteBytes(packed.data(), static_cast<uint32_t>(packed.size()));
        return true;
    });
    FlashWriteClose();
}

} // namespace

std::optional<NibbleImage> SlotPicture(int number)
{
    uint8_t* contents = ImageSlotAddress(number);
    const std::optional<SlotPictureHeader> header = Slot::FromImageNumber(number).Picture();
    // A header whose pixels would run past the end of the slot counts as no picture.
    if (!header || !FitsSlot(*header))
        return std::nullopt;
    return NibbleImage{contents + sizeof *header, static_cast<int>(header->width), static_cast<int>(header->height)};
}

void FlashLoadImage(Text text)
{
    const SlotFileArguments arguments = ReadSlotFileArguments(text, kHighestImageSlot);
    ImageSlotAddress(arguments.number); // raises the error of a slot that this board lacks
    const Slot slot = Slot::FromImageNumber(arguments.number);
    slot.CheckWritable(arguments.overwrite);
    ReadDataFile(arguments.file_name, ".bmp", [&](FileReader& file) {
        // Runs before the messages, so a refused file does not announce that it is being saved.
        const SlotPictureHeader header = CheckPictureFile(file);
        if (!CurrentLinePtr) {
            KXPrintf("Saving %s to %s slot %d\r\n", arguments.file_name,
                     slot.kind() == SlotKind::Flash ? "flash" : "RAM", slot.number());
            KXPrintf("Image is %u by %u RGB121 pixels\r\n", header.width, header.height);
        }
        StorePicture(file, header, slot);
    });
}

} // namespace fw
