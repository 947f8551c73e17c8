#include "firmware/sim/display/panel_decoder.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/rgb222_display.h"
#include "firmware/video/refresh_servant.h"
#include "firmware/video/video.h"

#include <array>
#include <atomic>
#include <utility>

namespace fw {
namespace {

constexpr int kMaxPanels = 8;
constexpr int kGpioCount = 48;
constexpr int kMemorySide = 640;
constexpr Rect kMemoryArea = Rect::OfSize(0, 0, kMemorySide, kMemorySide);
constexpr uint32_t kOpaqueAlpha = 0xFF000000;

struct Wiring {
    int count = 0; // 0: one panel, on the chip select of the options
    std::array<int, kMaxPanels> chip_selects = {-1, -1, -1, -1, -1, -1, -1, -1};
};

QLN_KEPT constinit Wiring host_lcd_wiring;

// The first panel uses the layer's shared picture memory.
QLN_KEPT_ZEROED uint32_t further_memories[kMaxPanels - 1][kMemorySide * kMemorySide];

// Advances after the pixels as well as before them, or a host that looked in between would keep half a drawing.
constinit std::atomic<int> s_lcd_writes = 0;

uint32_t* MemoryOf(int panel)
{
    return panel == 0 ? host_frame_buffers() : further_memories[panel - 1];
}

// The others speak a command set of their own.
bool IsDecodedType(int type)
{
    return IsSpiColourPanel(type) && type != kSSD1331 && type != kILI9481 && type != kILI9488W;
}

// Repeats the top bits of each channel below them, so that full intensity stays full.
int WidenRGB565(uint16_t value)
{
    const int colour = UnpackRGB565(value);
    return colour | (colour >> 5 & 0x070007) | (colour >> 6 & 0x000300);
}

class Controller {
public:
    int scroll_start() const { return scroll_start_; }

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

    void TakeData(std::span<const uint8_t> bytes, uint32_t* memory)
    {
        if (command_ != kMemoryWrite) {
            for (const uint8_t byte : bytes)
                TakeParameter(byte);
            return;
        }
        const int type = Option.DISPLAY_TYPE;
        const int pixel_bytes = Takes18BitPixels(type) ? 3 : 2;
        const uint16_t inversion = type == kGC9A01 ? 0xFFFF : 0;
        for (const uint8_t byte : bytes) {
            collected_ = collected_ << 8 | byte;
            if (++count_ < pixel_bytes)
                continue;
            if (kMemoryArea.Contains(position_.x, position_.y)) {
                memory[kMemoryArea.IndexOf(position_.x, position_.y)] =
                    kOpaqueAlpha | (pixel_bytes == 3 ? collected_ : WidenRGB565(collected_ ^ inversion));
            }
            NextPixel();
        }
        ++s_lcd_writes;
    }

    // The scan line is always at the top of the frame.
    bool Answer(std::span<uint8_t> bytes, const uint32_t* memory)
    {
        if (command_ != kMemoryRead && command_ != kGetScanLine)
            return false;
        for (uint8_t& byte : bytes)
            byte = command_ == kGetScanLine || std::exchange(dummy_is_due_, false) ? 0 : NextPixelByte(memory);
        return true;
    }

private:
    void TakeParameter(uint8_t byte)
    {
        constexpr int kLongestParameters = 4;
        if (count_ == kLongestParameters)
            return;
        collected_ = collected_ << 8 | byte;
        ++count_;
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

    uint8_t NextPixelByte(const uint32_t* memory)
    {
        const bool is_stored = kMemoryArea.Contains(position_.x, position_.y);
        const int colour = is_stored ? static_cast<int>(memory[kMemoryArea.IndexOf(position_.x, position_.y)]) : 0;
        const bool is_rgb565 = ReadsBackRGB565(Option.DISPLAY_TYPE);
        const int answer = is_rgb565 ? PackRGB565(colour) : colour & 0xFCFCFC;
        const int bytes_left = (is_rgb565 ? 2 : 3) - ++count_;
        if (bytes_left == 0)
            NextPixel();
        return static_cast<uint8_t>(answer >> 8 * bytes_left);
    }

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
    Rect window_{};
    Point position_{};
    int scroll_start_ = 0;
};

constinit std::array<Controller, kMaxPanels> s_pan;

int PanelCount()
{
    return std::max(host_lcd_wiring.count, 1);
}

bool pan_selected(int panel)
{
    if (host_lcd_wiring.count == 0)
        return !Option.LCD_CS || !(GpioOutputs() & GpioBit(LCD_CS_PIN));
    const int gpio = host_lcd_wiring.chip_selects[panel];
    return gpio >= 0 && gpio < kGpioCount && (GpioDirections() & ~GpioOutputs() & GpioBit(gpio));
}

bool IsListening()
{
    return kEdition.has_panels && IsDecodedType(Option.DISPLAY_TYPE) && Option.LCD_CD;
}

void CopyPicture(int panel, int width, int height, uint32_t* pixels)
{
    const Point offset = WindowOffset(Option.DISPLAY_TYPE, Option.DISPLAY_ORIENTATION);
    const uint32_t* memory = MemoryOf(panel);
    for (int y = 0; y < height; ++y) {
        const int row = offset.y + (y + s_pan[panel].scroll_start()) % height;
        for (int column = offset.x; column < offset.x + width; ++column)
            *pixels++ =
                kOpaqueAlpha | (kMemoryArea.Contains(column, row) ? memory[kMemoryArea.IndexOf(column, row)] : 0);
    }
}

void Report(int* destination, int value)
{
    if (destination)
        *destination = value;
}

} // namespace

void qln_lcd_bytes(const uint8_t* bytes, size_t count)
{
    if (!IsListening() || count == 0)
        return;
    const bool is_data = GpioOutputs() & GpioBit(LCD_CD_PIN);
    for (int panel = 0; panel < PanelCount(); ++panel) {
        if (!pan_selected(panel))
            continue;
        if (is_data)
            s_pan[panel].TakeData({bytes, count}, MemoryOf(panel));
        for (size_t i = 0; !is_data && i < count; ++i)
            s_pan[panel].TakeCommand(bytes[i]);
    }
}

bool qln_lcd_read(uint8_t* bytes, size_t count)
{
    for (int panel = 0; IsListening() && panel < PanelCount(); ++panel) {
        if (pan_selected(panel))
            return s_pan[panel].Answer({bytes, count}, MemoryOf(panel));
    }
    return false;
}

} // namespace fw

using namespace fw;

int qln_display_info(int* w, int* h, int* changes)
{
    if constexpr (kEdition.has_video)
        return VideoDisplayInfo(w, h, changes);
    if (kEdition.has_buffered_panels && IsRgb222Display(Option.DISPLAY_TYPE))
        return Rgb222DisplayInfo(w, h, changes);
    if (kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE))
        return PanelPictureInfo(w, h, changes);
    const bool is_decoded = IsDecodedType(Option.DISPLAY_TYPE);
    const int writes = s_lcd_writes;
    const Rect picture = DisplayArea();
    const bool has_picture = is_decoded && writes != 0 && !picture.IsEmpty();
    Report(w, has_picture ? picture.Width() : 0);
    Report(h, has_picture ? picture.Height() : 0);
    Report(changes, has_picture ? writes : 0);
    return has_picture ? 1 : is_decoded ? -1 : 0;
}

int qln_display_frame_panel(int panel, uint32_t* px, int max)
{
    if constexpr (kEdition.has_video)
        return VideoDisplayFrame(panel, px, max);
    if (kEdition.has_buffered_panels && IsRgb222Display(Option.DISPLAY_TYPE))
        return panel == 0 ? Rgb222DisplayFrame(px, max) : 0;
    if (kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE))
        return panel == 0 ? PanelPictureFrame(px, max) : 0;
    const Rect picture = DisplayArea();
    if (panel < 0 || panel >= PanelCount() || !IsDecodedType(Option.DISPLAY_TYPE) || picture.IsEmpty() ||
        max < picture.PixelCount() || !px)
        return 0;
    CopyPicture(panel, picture.Width(), picture.Height(), px);
    return picture.PixelCount();
}

int qln_display_frame(uint32_t* px, int max)
{
    return qln_display_frame_panel(0, px, max);
}

const char* qln_display_loop()
{
    if constexpr (kEdition.has_video)
        return VideoDisplayLoop();
    return IsDecodedType(Option.DISPLAY_TYPE) ? "SPI LCD" : "";
}

void* qln_lcd_panels(int count, const int* cs_gp)
{
    if constexpr (kEdition.has_video)
        return nullptr;
    Wiring wiring;
    wiring.count = count >= 2 && count <= kMaxPanels && cs_gp ? count : 0;
    std::copy_n(cs_gp, wiring.count, wiring.chip_selects.begin());
    for (int panel = 1; panel < wiring.count; ++panel)
        std::ranges::fill(further_memories[panel - 1], 0);
    s_pan = {};
    host_lcd_wiring = wiring;
    return &host_lcd_wiring;
}
