// The files that the graphics statements read and write: pictures, sprite files and tile maps. Their contents are
// never trusted, and whatever goes wrong, the file number is free again afterwards.
#pragma once

#include "firmware/storage/files/file_table.h"

#include <cstdint>
#include <span>

namespace fw {

// Opens the file, giving it `extension` if it has none, and runs `work(file number)`. `name` needs room for that.
// False when the drive or the file is not there and file errors do not abort.
bool WithDataFile(char* name, const char* extension, FileMode mode, void (*work)(void*, int), void* closure);

template <typename Work>
bool WithDataFile(char* name, const char* extension, FileMode mode, Work work)
{
    return WithDataFile(
        name, extension, mode, [](void* closure, int fnbr) { (*static_cast<Work*>(closure))(fnbr); }, &work);
}

// Reads through a small buffer, and keeps the sound playing meanwhile.
class FileReader {
public:
    static constexpr int kEnd = -1;

    explicit FileReader(int fnbr) : fnbr_(fnbr), length_(FileLength(fnbr)) {}

    int Peek() { return position_ - buffer_start_ < filled_ || Refill() ? buffer_[position_ - buffer_start_] : kEnd; }

    int Get()
    {
        const int byte = Peek();
        position_ += byte != kEnd;
        return byte;
    }

    // Returns the count read.
    size_t ReadSome(std::span<uint8_t> bytes);
    bool Read(std::span<uint8_t> bytes) { return ReadSome(bytes) == bytes.size(); }

    // Any position is allowed; beyond the end there is nothing to read.
    uint64_t position() const { return position_; }
    void Seek(uint64_t position) { position_ = position; }
    void Skip(uint64_t count) { position_ += count; }

private:
    bool Refill();

    int fnbr_;
    uint64_t length_;
    uint64_t position_ = 0;
    uint64_t buffer_start_ = 0;
    uint32_t filled_ = 0;
    uint8_t buffer_[512];
};

// `work(FileReader&)`
template <typename Work>
bool ReadDataFile(char* name, const char* extension, Work work)
{
    return WithDataFile(name, extension, FileMode::Input, [&](int fnbr) {
        FileReader reader(fnbr);
        work(reader);
    });
}

} // namespace fw
