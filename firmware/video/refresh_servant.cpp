#include "firmware/video/refresh_servant.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

#include <algorithm>
#include <atomic>

namespace fw {
namespace {

constexpr int kLargestScreen = 480 * 320;
constexpr int kRefreshPeriodMs = 20;
constexpr uint32_t kOpaqueAlpha = 0xFF000000;

// The levels of a byte's 3-bit red and green and 2-bit blue, as eight bits and as the panels' five or six.
constexpr int SCALE3_LUT_RAM[] = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr int SCALE2_LUT_RAM[] = {0, 85, 170, 255};
constexpr int RED_LUT_RAM[] = {0, 4, 8, 12, 16, 20, 26, 31};
constexpr int GREEN_LUT_RAM[] = {0, 9, 18, 27, 36, 45, 54, 63};
constexpr int BLUE_LUT_RAM[] = {0, 10, 21, 31};

// The panels that take 24-bit pixels: the ILI9488 over SPI, and the SSD1963 on its 12-bit and 8-bit buses.
bool TakesRgb888(int type)
{
    return type == kILI9488BUFF || type == kILI9488PBUFF || (type >= kSSD1963_5_12BUFF && type < kSSD1963_5_16BUFF) ||
           type >= kSSD1963_5_BUFF;
}

// A 5- or 6-bit channel as the panel shows it, its top bits repeated below.
constexpr int Widen5(int value)
{
    return value << 3 | value >> 2;
}

constexpr int Widen6(int value)
{
    return value << 2 | value >> 4;
}

// The colour that a table entry makes the panel show. The simulated panel takes the colour itself, so each entry
// holds that, after the pixel format that the panel is sent has had its say.
int AsSent(int colour)
{
    if (TakesRgb888(Option.DISPLAY_TYPE))
        return colour & 0xFFFFFF;
    return rgb(Widen5(colour >> 19 & 31), Widen6(colour >> 10 & 63), Widen5(colour >> 3 & 31));
}

int DefaultEntry(int index)
{
    const int red = index >> 5, green = index >> 2 & 7, blue = index & 3;
    if (TakesRgb888(Option.DISPLAY_TYPE))
        return rgb(SCALE3_LUT_RAM[red], SCALE3_LUT_RAM[green], SCALE2_LUT_RAM[blue]);
    return rgb(Widen5(RED_LUT_RAM[red]), Widen6(GREEN_LUT_RAM[green]), Widen5(BLUE_LUT_RAM[blue]));
}

// What the panel holds, one colour a pixel of the drawing, rows in the order of the memory screen's rows.
struct PanelPicture {
    uint32_t pixels[kEdition.has_buffered_panels ? kLargestScreen : 1];
    int width, height;
    int scroll_start;
};

constinit PanelPicture s_panel = {};

// Counts what the panel was sent, for the host to see that something changed.
constinit std::atomic<int> s_commands = 0;

bool IsConfigured()
{
    return kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE) && FRAMEBUFFER && HRes > 0 &&
           HRes * VRes <= kLargestScreen;
}

// The parallel panels are twice the drawing's size: the servant sends every pixel as 2 x 2.
int PanelScale()
{
    return IsBufferedParallelPanel(Option.DISPLAY_TYPE) ? 2 : 1;
}

bool ScrollsBackwards()
{
    return Option.DISPLAY_ORIENTATION == kReverseLandscape;
}

// The memory row that drawing row `y` is on for a scroll start.
int MemoryRowAt(int y, int start)
{
    return ScrollsBackwards() ? (y + VRes - start) % VRes : (start + y) % VRes;
}

// The rows `first` .. `first + count - 1` of the memory screen, wrapping past the last row to row 0, sent from
// columns `left` .. `right`.
void SendRows(int first, int count, int left, int right)
{
    for (int i = 0; i < count; ++i) {
        const int row = (first + i) % VRes;
        const uint8_t* source = FRAMEBUFFER + static_cast<size_t>(row) * HRes;
        uint32_t* target = s_panel.pixels + static_cast<size_t>(row) * HRes;
        for (int x = left; x <= right; ++x)
            target[x] = static_cast<uint32_t>(RGB332_LUT[source[x]]);
    }
}

} // namespace

std::array<int, 256> remap_LUT, RGB332_LUT;

void ResetColourTables()
{
    for (int i = 0; i < 256; ++i)
        remap_LUT[i] = RGB332_LUT[i] = DefaultEntry(i);
}

void SetColourEntry(int index, int colour)
{
    remap_LUT[index & 0xFF] = AsSent(colour);
}

void ResetPanelPicture()
{
    std::fill(std::begin(s_panel.pixels), std::end(s_panel.pixels), 0u);
    s_panel.width = HRes;
    s_panel.height = VRes;
    s_panel.scroll_start = 0;
    ++s_commands;
}

void copybuffertoscreen(int x1, int y1, int x2, int y2, int start)
{
    if (!IsConfigured())
        return;
    if (RGB332_LUT[255] == 0)
        ResetColourTables();
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, HRes - 1);
    y2 = std::min(y2, VRes - 1);
    if (x1 > x2 || y1 > y2)
        return;
    if (s_panel.width != HRes || s_panel.height != VRes)
        ResetPanelPicture();
    SendRows(MemoryRowAt(y1, start), y2 - y1 + 1, x1, x2);
    ++s_commands;
}

void SetPanelScrollStart(int row)
{
    if (!IsConfigured())
        return;
    s_panel.scroll_start = row;
    ++s_commands;
}

void RefreshBufferedPanel()
{
    if (!IsConfigured())
        return;
    const Rect area = TakeChangedArea(DisplayArea());
    if (!area.IsEmpty())
        copybuffertoscreen(area.left, area.top, area.right, area.bottom, ScrollStart);
}

void PollPanelRefresh()
{
    if (PanelRefreshTimer != 0)
        return;
    PanelRefreshTimer = kRefreshPeriodMs;
    if (Option.Refresh)
        RefreshBufferedPanel();
}

bool BufferedPanelRefreshStatement()
{
    if (!IsConfigured())
        return false;
    if (!Option.Refresh)
        RefreshBufferedPanel();
    return true;
}

int PanelPictureInfo(int* w, int* h, int* frames)
{
    const bool shown = IsConfigured();
    const int scale = PanelScale();
    if (w)
        *w = shown ? HRes * scale : 0;
    if (h)
        *h = shown ? VRes * scale : 0;
    if (frames)
        *frames = shown ? s_commands.load() : 0;
    return shown ? 1 : -1;
}

// Row by row as the panel shows them: its memory from its own scroll start.
int PanelPictureFrame(uint32_t* px, int max)
{
    const int scale = PanelScale();
    if (!IsConfigured() || !px || max < HRes * VRes * scale * scale || s_panel.width != HRes ||
        s_panel.height != VRes)
        return 0;
    for (int y = 0; y < VRes * scale; ++y) {
        const uint32_t* row = s_panel.pixels + static_cast<size_t>(MemoryRowAt(y / scale, s_panel.scroll_start)) * HRes;
        for (int x = 0; x < HRes * scale; ++x)
            *px++ = kOpaqueAlpha | row[x / scale];
    }
    return HRes * VRes * scale * scale;
}

} // namespace fw
