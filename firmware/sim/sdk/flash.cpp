#include "firmware/sim/sdk/flash.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "platform/files.h"
#include "platform/fixed_memory.h"

namespace fw {
namespace {

QLN_KEPT std::string g_flash_path;
// After a failure the file lacks a change, so the next write must be a whole one.
QLN_KEPT bool image_is_behind = false;
QLN_KEPT bool failure_reported = false;

std::string_view FlashBytes(size_t offset, size_t count)
{
    return {reinterpret_cast<const char*>(sim_flash) + offset, count};
}

void host_flash_changed(uint32_t offset, size_t count)
{
    if (!image_is_behind && platform::PatchFile(g_flash_path, kSimFlashSize, offset, FlashBytes(offset, count)))
        return;
    // The options in it include the WiFi pass phrase and the console PIN.
    image_is_behind =
        !platform::WriteFileAtomically(g_flash_path, FlashBytes(0, kSimFlashSize), platform::FileAccess::OwnerOnly);
    if (image_is_behind && !failure_reported) {
        std::fprintf(stderr, "[Quillon] cannot write the flash image %s (%s): options and programs will not be kept\n",
                     g_flash_path.c_str(), std::strerror(errno));
        failure_reported = true;
    }
}

// What lies beyond the part's end does not exist.
size_t CountInside(uint32_t offset, size_t count)
{
    return offset < kSimFlashSize ? std::min(count, kSimFlashSize - offset) : 0;
}

} // namespace

void LoadFlashImage(const char* path)
{
    g_flash_path = path;
    image_is_behind = failure_reported = false;
    // The image is read or erased whole at every start.
    platform::PreferLargePages(sim_flash, kSimFlashSize);

    size_t length = 0;
    if (std::FILE* file = std::fopen(path, "rbe")) {
        length = std::fread(sim_flash, 1, kSimFlashSize, file);
        std::fclose(file);
    }
    std::memset(sim_flash + length, kErasedFlash, kSimFlashSize - length);
}

void flash_range_erase(uint32_t offset, size_t count)
{
    count = CountInside(offset, count);
    if (count == 0)
        return;
    std::memset(sim_flash + offset, kErasedFlash, count);
    host_flash_changed(offset, count);
}

void flash_range_program(uint32_t offset, const void* data, size_t count)
{
    count = CountInside(offset, count);
    if (count == 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i)
        sim_flash[offset + i] &= bytes[i];
    host_flash_changed(offset, count);
}

void flash_do_cmd_cs(const uint8_t* tx, uint8_t* rx, size_t count)
{
    constexpr uint8_t kReadId = 0x9F;
    constexpr uint8_t kIdOf16MbPart[] = {0xEF, 0x40, 0x18};

    const bool identifies = count > std::size(kIdOf16MbPart) && tx[0] == kReadId;
    std::memset(rx, 0, count);
    if (identifies)
        std::ranges::copy(kIdOf16MbPart, rx + 1);
}

} // namespace fw
