/*
 * Runs work on an open file and closes it on either outcome, raising a caught error again only
 * after that. FileReader gives such work its bytes from a buffer of 512. Seeking merely sets a
 * number; Refill moves the file when the next byte lies outside the buffer.
 */
#include "firmware/graphics/pictures/data_file.h"

#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/files/sd_card.h"

#include <algorithm>
#include <cstring>

namespace fw {

bool WithDataFile(char* name, const char* extension, FileMode mode, void (*work)(void*, int), void* closure)
{
    if (!InitSDCard(drivecheck(name)))
        return false;
    AppendDefaultExtension(name, extension);
    const int fnbr = OpenOnFreeNumber(name, mode);
    if (fnbr == 0)
        return false;
    if (!CatchError([&] { work(closure, fnbr); })) {
        ForceFileClose(fnbr);
        char message[kErrorMessageSize];
        std::memcpy(message, KXErrMsg, sizeof message);
        error("$", message);
    }
    FileClose(fnbr);
    return true;
}

bool FileReader::Refill()
{
    if (position_ >= length_)
        return false;
    // Reading straight on needs no seek, as the file already stands at the end of the buffer.
    if (position_ != buffer_start_ + filled_)
        positionfile(fnbr_, static_cast<uint32_t>(position_));
    buffer_start_ = position_;
    filled_ = FileGetData(fnbr_, buffer_, sizeof buffer_);
    CheckAudio();
    return filled_ > 0;
}

size_t FileReader::ReadSome(std::span<uint8_t> bytes)
{
    size_t done = 0;
    // Peek refills when needed, so offset is below filled_: 700 bytes from the start come as 512
    // and 188.
    while (done < bytes.size() && Peek() != kEnd) {
        const size_t offset = position_ - buffer_start_;
        const size_t count = std::min(bytes.size() - done, filled_ - offset);
        std::memcpy(&bytes[done], &buffer_[offset], count);
        done += count;
        position_ += count;
    }
    return done;
}

} // namespace fw
