/*
 * Decodes the byte stream of the SPI bus into one picture memory per panel. Each run of bytes goes
 * to the controllers whose chip select is active, as commands or as data by the level of the
 * command/data pin. A controller keeps its command, window and position between runs, so a
 * parameter list or pixel may be split across calls. Reads walk the same window, and the host
 * copies the pictures out with the scroll applied. A write counter tells the host when to look
 * again.
 */
#include "firmware/sim/display/panel_decoder.h"

#include "firmware/editions/edition.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"

#include <array>
#include <atomic>
#include <utility>

namespace fw {
namespace {

constexpr int kMaxPanels = 8;
constexpr int kGpioCount = 48;
// Each memory is a square of this side, whatever the panel's size. Pixels beyond it are dropped
// when written and read back as 0, while the position still advances.
constexpr int kMemorySide = 640;
constexpr uint32_t kOpaqueAlpha = 0xFF000000;

// The commands of the controllers (the MIPI display command set) that the panels act on.
enum Command : uint8_t {
    kSetColumns = 0x2A,
    kSetPages = 0x2B,
    kMemoryWrite = 0x2C,
    kMemoryRead = 0x2E,
    kSetScrollStart = 0x37,
    kGetScanLine = 0x45,
};

// Both corners belong to the window, as the controllers' column and page commands set them.
struct Window {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Place {
    int x = 0, y = 0;
};

bool IsInMemory(int x, int y)
{
    return x >= 0 && x < kMemorySide && y >= 0 && y < kMemorySide;
}

int IndexInMemory(int x, int y)
{
    return y * kMemorySide + x;
}

struct Wiring {
    int count = 0; // 0: one panel, on the chip select of the options
    std::array<int, kMaxPanels> chip_selects = {-1, -1, -1, -1, -1, -1, -1, -1};
};

QLN_KEPT constinit Wiring host_lcd_wiring;

// The first panel uses the layer's shared picture memory.
QLN_KEPT_ZEROED uint32_t further_memories[kMaxPanels - 1][kMemorySide * kMemorySide];

// Advances after the pixels as well as before them, or a host that looked in between would keep half a drawing.
constinit std::atomic<int> s_lcd_writes = 0;

// The further memories start at panel 1, hence the index one lower.
uint32_t* MemoryOf(int panel)
{
    return panel == 0 ? host_frame_buffers() : further_memories[panel - 1];
}

// A 16-bit pixel in 24 bits, with the top bits of each channel repeated below them, so that full intensity stays full.
int WidenRGB565(uint16_t value)
{
    // Full red, 0xF800, first gives 0xF80000; its top three bits, repeated below, make it
    // 0xFF0000.
    const int colour = (value >> 8 & 0xF8) << 16 | (value >> 3 & 0xFC) << 8 | (value << 3 & 0xF8);
    return colour | (colour >> 5 & 0x070007) | (colour >> 6 & 0x000300);
}

// A 24-bit colour as a panel keeps it in 16 bits.
uint16_t PackRGB565(int colour)
{
    // The masks also drop the alpha byte that the picture memory holds above the colour.
    return (colour >> 8 & 0xF800) | (colour >> 5 & 0x7E0) | (colour >> 3 & 0x1F);
}

class Controller {
public:
    int scroll_start() const { return scroll_start_; }

    // A new command abandons an unfinished parameter list or pixel. Memory writes and reads start
    // again at the window's top left corner; the window itself outlasts the command.
    void TakeCommand(uint8_t command)
    {
        command_ = command;
        count_ = 0;
        dummy_is_due_ = true;
        if (command == kMemoryWrite || command == kMemoryRead)
            position_ = {window_.left, window_.top};
        if (command == kMemoryWrite)
            ++s_lcd_writes;
    }

    void TakeData(std::span<const uint8_t> bytes, uint32_t* memory, const SpiPanelFacts& panel)
    {
        if (command_ != kMemoryWrite) {
            for (const uint8_t byte : bytes)
                TakeParameter(byte);
            return;
        }
        // Inversion applies to two-byte pixels only; three-byte pixels are stored as they arrive.
        const int pixel_bytes = panel.takes_18_bit_pixels ? 3 : 2;
        const uint16_t inversion = panel.inverts_pixels ? 0xFFFF : 0;
        for (const uint8_t byte : bytes) {
            collected_ = collected_ << 8 | byte;
            if (++count_ < pixel_bytes)
                continue;
            if (IsInMemory(position_.x, position_.y)) {
                // Bytes of earlier pixels remain in the upper part of collected_. The 16-bit
                // parameter of WidenRGB565 cuts them off, and the alpha of 0xFF covers the one
                // above a three-byte pixel.
                memory[IndexInMemory(position_.x, position_.y)] =
                    kOpaqueAlpha | (pixel_bytes == 3 ? collected_ : WidenRGB565(collected_ ^ inversion));
            }
            NextPixel();
        }
        ++s_lcd_writes;
    }

    // The scan line is always at the top of the frame.
    bool Answer(std::span<uint8_t> bytes, const uint32_t* memory, const SpiPanelFacts& panel)
    {
        if (command_ != kMemoryRead && command_ != kGetScanLine)
            return false;
        // The first byte after a memory read command is a dummy 0. The flag then stays spent until
        // the next command, so a picture can be read in several calls.
        for (uint8_t& byte : bytes)
            byte = command_ == kGetScanLine || std::exchange(dummy_is_due_, false) ? 0 : NextPixelByte(memory, panel);
        return true;
    }

private:
    void TakeParameter(uint8_t byte)
    {
        constexpr int kLongestParameters = 4;
        // Bytes after the fourth are ignored, so a longer list cannot disturb a window already
        // set.
        if (count_ == kLongestParameters)
            return;
        collected_ = collected_ << 8 | byte;
        ++count_;
        // The column bytes 00 10 00 EF collect to 0x001000EF: left 16, right 239. Nothing changes
        // before the list is complete.
        const int first_word = static_cast<int>(collected_ >> 16);
        const int last_word = static_cast<int>(collected_ & 0xFFFF);
        if (command_ == kSetColumns && count_ == 4) {
            window_.left = first_word;
            window_.right = last_word;
        } else if (command_ == kSetPages && count_ == 4) {
            window_.top = first_word;
            window_.bottom = last_word;
        } else if (command_ == kSetScrollStart && count_ == 2) {
            scroll_start_ = last_word;
            ++s_lcd_writes;
        }
    }

    uint8_t NextPixelByte(const uint32_t* memory, const SpiPanelFacts& panel)
    {
        const bool is_stored = IsInMemory(position_.x, position_.y);
        const int colour = is_stored ? static_cast<int>(memory[IndexInMemory(position_.x, position_.y)]) : 0;
        const bool is_rgb565 = panel.reads_back_rgb565;
        const int answer = is_rgb565 ? PackRGB565(colour) : colour & 0xFCFCFC;
        // Bytes leave with the highest first. For a two-byte answer the first call shifts by 8 and
        // the second by 0, after which the position moves on.
        const int bytes_left = (is_rgb565 ? 2 : 3) - ++count_;
        if (bytes_left == 0)
            NextPixel();
        return static_cast<uint8_t>(answer >> 8 * bytes_left);
    }

    // Goes along the row, then down, and from the last row back to the top. With columns 16 to
    // 239, the pixel after 239 is 16 in the next row.
    void NextPixel()
    {
        count_ = 0;
        if (++position_.x <= window_.right)
            return;
        position_.x = window_.left;
        if (++position_.y > window_.bottom)
            position_.y = window_.top;
    }

    uint8_t command_ = 0;
    int count_ = 0;          // of the bytes of the current parameter list or pixel
    uint32_t collected_ = 0; // the last four of them
    bool dummy_is_due_ = false;
    Window window_{};
    Place position_{};
    int scroll_start_ = 0;
};

constinit std::array<Controller, kMaxPanels> s_pan;

int PanelCount()
{
    // Without wiring from the host there is still one panel, the one of the options.
    return std::max(host_lcd_wiring.count, 1);
}

bool pan_selected(int panel, const SpiPanelFacts& facts)
{
    // Without a chip select in the options the panel is selected all the time.
    if (host_lcd_wiring.count == 0)
        return facts.cs_gpio < 0 || !(GpioOutputs() & GpioBit(facts.cs_gpio));
    const int gpio = host_lcd_wiring.chip_selects[panel];
    // The pin must be an output as well as low: its output bit is also 0 before the firmware sets
    // it up, and that must not select the panel.
    return gpio >= 0 && gpio < kGpioCount && (GpioDirections() & ~GpioOutputs() & GpioBit(gpio));
}

bool IsListening(const SpiPanelFacts& facts)
{
    return kEdition.has_panels && facts.decoded && facts.has_cd;
}

} // namespace

void qln_lcd_bytes(const uint8_t* bytes, size_t count)
{
    const SpiPanelFacts facts = SpiPanel();
    if (!IsListening(facts) || count == 0)
        return;
    // Sampled once for the whole run, so the firmware has to send commands and data in separate
    // calls.
    const bool is_data = GpioOutputs() & GpioBit(facts.cd_gpio);
    // Several panels may be selected at once, and each of them takes the bytes.
    for (int panel = 0; panel < PanelCount(); ++panel) {
        if (!pan_selected(panel, facts))
            continue;
        if (is_data)
            s_pan[panel].TakeData({bytes, count}, MemoryOf(panel), facts);
        for (size_t i = 0; !is_data && i < count; ++i)
            s_pan[panel].TakeCommand(bytes[i]);
    }
}

bool qln_lcd_read(uint8_t* bytes, size_t count)
{
    const SpiPanelFacts facts = SpiPanel();
    for (int panel = 0; IsListening(facts) && panel < PanelCount(); ++panel) {
        // Only the first selected panel answers, even if its answer is that it has nothing to say.
        if (pan_selected(panel, facts))
            return s_pan[panel].Answer({bytes, count}, MemoryOf(panel), facts);
    }
    return false;
}

int DecodedPanelCount()
{
    return PanelCount();
}

int DecodedPanelWrites()
{
    return s_lcd_writes;
}

void CopyDecodedPicture(int panel, int offset_x, int offset_y, int width, int height, uint32_t* pixels)
{
    const uint32_t* memory = MemoryOf(panel);
    for (int y = 0; y < height; ++y) {
        const int row = offset_y + (y + s_pan[panel].scroll_start()) % height;
        for (int column = offset_x; column < offset_x + width; ++column)
            *pixels++ = kOpaqueAlpha | (IsInMemory(column, row) ? memory[IndexInMemory(column, row)] : 0);
    }
}

} // namespace fw

using namespace fw;

void* qln_lcd_panels(int count, const int* cs_gp)
{
    if constexpr (kEdition.has_video)
        return nullptr;
    Wiring wiring;
    // A count outside 2 to 8, or no pin list, falls back to the single panel of the options; the
    // copy below then takes nothing from the list.
    wiring.count = count >= 2 && count <= kMaxPanels && cs_gp ? count : 0;
    std::copy_n(cs_gp, wiring.count, wiring.chip_selects.begin());
    for (int panel = 1; panel < wiring.count; ++panel)
        std::ranges::fill(further_memories[panel - 1], 0);
    // Windows, positions, scroll starts and half-received pixels are forgotten. The picture of
    // panel 0 is not cleared here.
    s_pan = {};
    host_lcd_wiring = wiring;
    return &host_lcd_wiring;
}
