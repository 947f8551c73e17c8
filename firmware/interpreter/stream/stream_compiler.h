// The statement compiler: walks the images and gives every statement a record, with code where it can.
#pragma once

#include <cstdint>

#include "firmware/interpreter/stream/stream_image.h"

namespace fw::stream {

// Appends to the three parts of the image. Flash is written in whole ascending pages, each part through a page
// buffer of its own; PSRAM is written in place.
class ImageWriter {
public:
    ImageWriter(uint32_t map_offset, uint32_t tab_offset, uint32_t records_offset);
    void Map(uint32_t key);                  // of the statement whose record comes next
    void RBTabTo(int block, uint16_t entries); // index entries holding `entries` until it has block + 1 of them
    void Record(const void* bytes, uint32_t length);
    void Flush();
    int tab_entries() const { return tab_entries_; }

private:
    struct Part {
        uint32_t position; // area offset of the next byte
        uint8_t page[256];
    };
    void RBPut(Part& part, const void* bytes, uint32_t length);
    void RBFlush(Part& part);

    Part map_, tab_, records_;
    int tab_entries_ = 0;
};

struct WalkResult {
    uint32_t entries = 0;
    uint32_t record_bytes = 0;
    uint32_t program_length = 0; // to the end marker
    uint32_t library_length = 0;
    bool overflow = false; // a statement reaches more than 255 bytes past its start
};

// Counting pass with a null writer, emitting pass with one. Both passes make the same decisions.
WalkResult RBWalkAll(ImageWriter* writer, uint32_t program_blocks, uint32_t blocks);

} // namespace fw::stream
