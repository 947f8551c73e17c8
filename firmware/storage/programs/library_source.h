// Building a library image from source files.
#pragma once

#include <optional>
#include <span>

#include "firmware/storage/files/paths.h"

namespace fw {

inline constexpr int kMaxLibraryFiles = 8;

// The files without their comment lines, their CSUB and font data already made into records. In temporary memory.
struct LibrarySource {
    const char* text;
    std::span<uint8_t> records;
    uint32_t hash; // of the files as they are
};

// Nothing when the files still have `stored_hash`, or could not be read.
std::optional<LibrarySource> FileLoadLibrary(std::span<const FilePath> files, uint32_t stored_hash);

// Stores the library in a RAM slot, or with null in the flash. A source that does not tokenise or fit is refused
// before anything is erased.
void SaveLibraryImage(const LibrarySource& source, uint8_t* ram_slot);

// Replaces the library in flash with a finished image.
void StoreLibraryImage(std::span<const uint8_t> image);

} // namespace fw
