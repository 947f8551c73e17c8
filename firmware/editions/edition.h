// The twelve editions of the firmware, as data. The build names one of them in QUILLON_EDITION; code reads
// `kEdition` and tests it with `if constexpr`. Tests and tools may use the table without naming an edition.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fw {

enum class Chip : uint8_t { RP2040, RP2350 };
enum class Video : uint8_t { None, Vga, Hdmi };

inline constexpr const char* kFirmwareVersion = "7.00.00";

struct Edition {
    // What sets the edition apart. Everything below `build_text` follows from these.
    std::string_view suffix; // of the library's name: corvalis_<suffix>_x64
    const char* device_name; // KX.DEVICE$ and the banner, without the chip's package
    Chip chip;
    Video video = Video::None;
    bool has_usb_host = false; // the USB port serves devices, so the console runs over a UART
    bool has_network = false;
    uint32_t option_magic;  // first word of a valid option record
    uint32_t option_offset; // where the flash map begins, see firmware/storage/flash_map.h
    uint32_t slot_size;     // of the program, the library and each flash or RAM slot
    uint32_t heap_size;     // at reset, before the frame buffer and the GUI controls take their share
    const char* build_text; // what qln_build_info says the core is

    bool is_rp2350 = chip == Chip::RP2350;
    bool has_video = video != Video::None;
    bool has_vga = video == Video::Vga;
    bool has_hdmi = video == Video::Hdmi;
    bool has_panels = !has_video; // SPI, parallel and I2C displays, and their touch controllers
    bool has_psram = is_rp2350;
    bool has_compiler = is_rp2350;
    bool has_core1_stack_guard = is_rp2350 && !has_network; // the compiled stream watches the second core's stack
    bool has_turtle_and_3d = !has_network;
    bool has_raycaster = is_rp2350 && !has_network;
    bool has_usb_drive = is_rp2350 && has_usb_host;
    bool has_on_screen_keyboard = is_rp2350 && has_usb_host && has_video;
    bool has_buffered_panels = is_rp2350 && has_panels && !has_network; // RGB222 VGA, RGB332 panels and KEYSCAN
    bool has_hardware_random = is_rp2350;                               // RND reseeds itself, RANDOMIZE is ignored

    int variable_slots = is_rp2350 ? 768 : 480;
    int default_local_slots = is_rp2350 ? 192 : 240;
    int console_ring_size = !has_usb_host ? 1460 : (is_rp2350 ? 1024 : 256);
    int image_slots = has_psram ? 8 : 3; // three in flash, the rest in PSRAM
};

// clang-format off
inline constexpr std::array<Edition, 12> kEditions = {{
    {.suffix = "webrp2350", .device_name = "Netwren", .chip = Chip::RP2350, .has_network = true,
     .option_magic = 0x0D2D7BBF, .option_offset = 0x184000, .slot_size = 0x34000, .heap_size = 0x4E000,
     .build_text = "Corvalis RP2350 (PICORP2350) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "picousbrp2350", .device_name = "CorvalisUSB", .chip = Chip::RP2350, .has_usb_host = true,
     .option_magic = 0x3F42F5D6, .option_offset = 0x128000, .slot_size = 0x34000, .heap_size = 0x5A000,
     .build_text = "Corvalis RP2350 (PICORP2350) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "rp2350", .device_name = "Corvalis", .chip = Chip::RP2350,
     .option_magic = 0x196DA0F9, .option_offset = 0x120000, .slot_size = 0x34000, .heap_size = 0x5B000,
     .build_text = "Corvalis RP2350 (PICORP2350) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "hdmiusb", .device_name = "CorvalisHDMIUSB", .chip = Chip::RP2350, .video = Video::Hdmi,
     .has_usb_host = true,
     .option_magic = 0xDD897EB9, .option_offset = 0x120000, .slot_size = 0x26000, .heap_size = 0x35000,
     .build_text = "Corvalis HDMIUSB (HDMIUSB) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "hdmi", .device_name = "CorvalisHDMI", .chip = Chip::RP2350, .video = Video::Hdmi,
     .option_magic = 0xDDE229A1, .option_offset = 0x114000, .slot_size = 0x28000, .heap_size = 0x37000,
     .build_text = "Corvalis HDMI (HDMI) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "vgausbrp2350", .device_name = "CorvalisVGAUSB", .chip = Chip::RP2350, .video = Video::Vga,
     .has_usb_host = true,
     .option_magic = 0xAD01562A, .option_offset = 0x118000, .slot_size = 0x28000, .heap_size = 0x37000,
     .build_text = "Corvalis VGA USB RP2350 (VGAUSBRP2350) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "vgarp2350", .device_name = "CorvalisVGA", .chip = Chip::RP2350, .video = Video::Vga,
     .option_magic = 0x5B915FE2, .option_offset = 0x10C000, .slot_size = 0x2A000, .heap_size = 0x39000,
     .build_text = "Corvalis VGA RP2350 (VGARP2350) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "web", .device_name = "Netwren", .chip = Chip::RP2040, .has_network = true,
     .option_magic = 0x060B6881, .option_offset = 0x14C000, .slot_size = 0x16000, .heap_size = 0x1B000,
     .build_text = "Netwren (WEB) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "picousb", .device_name = "CorvalisUSB", .chip = Chip::RP2040, .has_usb_host = true,
     .option_magic = 0xFEBA6747, .option_offset = 0xF0000, .slot_size = 0x1E000, .heap_size = 0x26000,
     .build_text = "Corvalis USB (PICOUSB) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "zedu", .device_name = "Corvalis", .chip = Chip::RP2040,
     .option_magic = 0x956AD03D, .option_offset = 0xE8000, .slot_size = 0x1E000, .heap_size = 0x26000,
     .build_text = "Corvalis (ZEDU) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "vgausb", .device_name = "CorvalisVGAUSB", .chip = Chip::RP2040, .video = Video::Vga,
     .has_usb_host = true,
     .option_magic = 0x561D3FB6, .option_offset = 0xDC000, .slot_size = 0x18000, .heap_size = 0x1D000,
     .build_text = "Corvalis VGA USB (VGAUSB) Kestrel 7.00.00 - Quillon core"},
    {.suffix = "vga", .device_name = "CorvalisVGA", .chip = Chip::RP2040, .video = Video::Vga,
     .option_magic = 0x7E8B7645, .option_offset = 0xD4000, .slot_size = 0x19000, .heap_size = 0x1E000,
     .build_text = "Corvalis VGA (VGA) Kestrel 7.00.00 - Quillon core"},
}};
// clang-format on

// The edition with this suffix, or null.
constexpr const Edition* FindEdition(std::string_view suffix)
{
    for (const Edition& edition : kEditions) {
        if (edition.suffix == suffix)
            return &edition;
    }
    return nullptr;
}

#ifdef QUILLON_EDITION
#define QUILLON_QUOTE(word) #word
#define QUILLON_SUFFIX_OF(edition) QUILLON_QUOTE(edition)
constexpr Edition kEdition = *FindEdition(QUILLON_SUFFIX_OF(QUILLON_EDITION));
#undef QUILLON_SUFFIX_OF
#undef QUILLON_QUOTE
#endif

// The chip alone. Code that the build compiles once for all the editions of a chip (see firmware/CMakeLists.txt)
// sees this and not kEdition, so it cannot depend on anything else that sets editions apart.
#if defined(QUILLON_EDITION)
inline constexpr Chip kChip = kEdition.chip;
#if defined(QUILLON_CHIP)
static_assert(kChip == Chip::QUILLON_CHIP, "the build gives this edition another chip than its row here");
#endif
#elif defined(QUILLON_CHIP)
inline constexpr Chip kChip = Chip::QUILLON_CHIP;
#endif

} // namespace fw
