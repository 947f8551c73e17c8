#include "platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

void FillRandomBytes(std::span<std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
        if (got > 0)
            bytes = bytes.subspan(static_cast<std::size_t>(got));
        else if (errno != EINTR)
            std::abort(); // only a kernel without getrandom, which nothing here supports
    }
}

} // namespace platform
