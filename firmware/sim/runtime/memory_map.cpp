#include "firmware/sim/runtime/memory_map.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "platform/fixed_memory.h"

// From the linker and layout.ld.
#pragma GCC visibility push(hidden)
extern "C" uint64_t fwdata_start[], fwdata_end[], fwbss_start[], fwbss_end[];
extern "C" const char __ehdr_start[], __etext[];
#pragma GCC visibility pop

namespace fw {

alignas(4096) QLN_KEPT_ZEROED uint8_t sim_flash[kSimFlashSize];
uint8_t sim_misc[kSimMiscSize];
QLN_KEPT bool host_psram_ok = false;
QLN_KEPT uint32_t g_fake_vtor_table[kVectorCount];

namespace {

struct Block {
    uintptr_t address;
    size_t size;
};

constexpr std::array<Block, 5> kBlocks = {{
    {sim_apb, 4 << 20},
    {sim_ahb, 8 << 20},
    {sim_sio, 256 << 10},
    {sim_ppb, 1 << 20},
    {kSramBase, kSramSize},
}};
constexpr auto kRegisterFiles = std::span(kBlocks).first<4>();

constexpr std::array<uintptr_t, 4> kPsramViews = {kPsramCachedBase, kPsramCachedBase + kPsramPartSize,
                                                  kPsramUncachedBase, kPsramUncachedBase + kPsramPartSize};

QLN_KEPT size_t mapped_blocks = 0;
// The firmware's globals as they were when the library loaded, put back at every boot. Mostly zeros, which a copy
// that starts as untouched zero pages never has to write.
struct SectionCopy {
    std::unique_ptr<uint64_t[], decltype(&std::free)> words{nullptr, &std::free};
    size_t count = 0;
};
QLN_KEPT SectionCopy g_fwdata_copy;
QLN_KEPT SectionCopy g_fwbss_copy;
QLN_KEPT_ZEROED uint32_t frame_memory[kFrameMemoryWords];

// AddressSanitizer would object to a memcpy across the red zones between the globals. Leaving equal words alone also
// keeps the pages of buffers that nobody uses from being made real.
[[gnu::no_sanitize_address]] void CopyWords(volatile uint64_t* to, const volatile uint64_t* from, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (const uint64_t word = from[i]; to[i] != word)
            to[i] = word;
    }
}

SectionCopy CopyOf(const uint64_t* start, const uint64_t* end)
{
    SectionCopy copy;
    copy.count = static_cast<size_t>(end - start);
    copy.words.reset(static_cast<uint64_t*>(std::calloc(copy.count, sizeof(uint64_t))));
    if (!copy.words)
        copy.count = 0;
    else
        CopyWords(copy.words.get(), start, copy.count);
    return copy;
}

} // namespace

uint32_t* host_frame_buffers()
{
    return frame_memory;
}

bool LibraryLiesBelow4Gb()
{
    // The firmware's zeroed globals come last, after the flash and the stacks.
    constexpr uintptr_t kMargin = 64 << 10;
    return reinterpret_cast<uintptr_t>(fwbss_end) + kMargin <= UINT32_MAX;
}

bool IsLibraryCode(uintptr_t address)
{
    return address >= reinterpret_cast<uintptr_t>(__ehdr_start) && address < reinterpret_cast<uintptr_t>(__etext);
}

bool find_sections()
{
    if (g_fwdata_copy.count == 0) {
        g_fwdata_copy = CopyOf(fwdata_start, fwdata_end);
        // Not all zeros: the hooks have linked themselves together by now.
        g_fwbss_copy = CopyOf(fwbss_start, fwbss_end);
    }
    return g_fwdata_copy.count > 0 && g_fwbss_copy.count > 0;
}

void RestoreFirmwareData()
{
    CopyWords(fwdata_start, g_fwdata_copy.words.get(), g_fwdata_copy.count);
    CopyWords(fwbss_start, g_fwbss_copy.words.get(), g_fwbss_copy.count);
}

bool MapChipMemory()
{
    for (; mapped_blocks < kBlocks.size(); ++mapped_blocks) {
        if (!platform::MapFixedMemory(kBlocks[mapped_blocks].address, kBlocks[mapped_blocks].size)) {
            UnmapChipMemory();
            return false;
        }
    }
    if (!host_psram_ok)
        host_psram_ok = platform::MapAliasedMemory(kPsramViews, kPsramPartSize);
    return true;
}

bool ChipMemoryIsMapped()
{
    return mapped_blocks == kBlocks.size();
}

void UnmapChipMemory()
{
    for (const Block& block : std::span(kBlocks).first(mapped_blocks))
        platform::UnmapFixedMemory(block.address, block.size);
    mapped_blocks = 0;

    if (host_psram_ok) {
        for (const uintptr_t view : kPsramViews)
            platform::UnmapFixedMemory(view, kPsramPartSize);
    }
    host_psram_ok = false;
}

void ZeroRegisterFiles()
{
    for (const Block& block : kRegisterFiles)
        platform::ZeroFixedMemory(block.address, block.size);
}

} // namespace fw
