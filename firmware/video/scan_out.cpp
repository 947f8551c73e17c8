// The scan-out. The board sends the screen line by line from memory while a second core renders each line; here one
// counter stands for the scan line, the millisecond tick moves it on at 60 frames a second, and while the host
// looks, every 33rd tick renders the whole screen through the table of line renderers into a frame for it.
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/video/video.h"
#include "firmware/video/video_memory.h"

#include <algorithm>
#include <memory>

namespace fw {
namespace {

// The limits of a captured frame; a larger scan-out is not captured.
constexpr int kWidest = 1280, kTallest = 768;
constexpr int kWantedTicks = 1000; // how long the host's last question keeps the capture going
constexpr int kCapturePeriod = 33;

// Two frames take turns: the tick draws into the one that is not in front, and the host copies the
// front one. The fields that both sides use are atomic; `every` and `line_fraction` belong to the
// tick and the start. A front of -1 means that nothing has been captured since the start.
struct Capture {
    std::unique_ptr<uint32_t[]> frames[2]; // taken at the first capture and kept across reboots
    std::atomic<int> front = -1;
    std::atomic<int> width = 0, height = 0, count = 0;
    std::atomic<int> want = 0;
    int every = 0;
    int line_fraction = 0; // thousandths of a line owed from the last tick
    std::atomic<bool> running = false;
};

Capture s_capture;

constexpr uint32_t kOpaqueAlpha = 0xFF000000;

constexpr uint32_t Widen555(uint16_t value)
{
    return kOpaqueAlpha | static_cast<uint32_t>(RGB555toRGB888(value));
}

constexpr uint32_t Widen332(uint8_t value)
{
    // Repeats the three bits to fill a byte, so 0 stays 0 and 7 becomes 255; 5 (101) becomes
    // 10110110, or 0xB6.
    const auto spread3 = [](int bits) { return bits << 5 | bits << 2 | bits >> 1; };
    const int blue = (value & 3) * 0x55;
    return kOpaqueAlpha | static_cast<uint32_t>(rgb(spread3(value >> 5), spread3(value >> 2 & 7), blue));
}

// Bit 3 is red, bits 2-1 green and bit 0 blue, so 13 (1101) gives 0xFF, 0xAA, 0xFF.
constexpr uint32_t Widen121(uint8_t value)
{
    return kOpaqueAlpha | static_cast<uint32_t>(rgb(value & 8 ? 0xFF : 0, (value >> 1 & 3) * 0x55, value & 1 ? 0xFF : 0));
}

// The colour of a 4-bit index as the scan-out sends it.
uint32_t NibbleColour(int index)
{
    if constexpr (kEdition.has_vga)
        return Widen121(map16[index]);
    // The casts keep the low 16 bits of a map16pairs entry and the low 8 of a map16quads one.
    return IsWideScanOut(video_resolution) ? Widen555(static_cast<uint16_t>(map16pairs[index]))
                                           : Widen332(static_cast<uint8_t>(map16quads[index]));
}

uint32_t ByteColour(int index)
{
    // Outside the wide scan-outs the byte is itself an RGB332 colour, and map256 is not consulted.
    return IsWideScanOut(video_resolution) ? Widen555(map256[index]) : Widen332(static_cast<uint8_t>(index));
}

uint32_t TileColour(int tile, bool lit)
{
    // The mask keeps one four-bit colour of the tile's entry.
    if constexpr (kEdition.has_vga)
        return Widen121((lit ? tilefcols : tilebcols)[tile] & 15);
    if (HasWideTiles())
        return Widen555((lit ? tilefcols : tilebcols)[tile]);
    return Widen332((lit ? tilefcols_w : tilebcols_w)[tile]);
}

// The layers in use, from the top; a missing one is left out.
struct Layers {
    const uint8_t* second = nullptr;
    const uint8_t* layer = nullptr;
    const uint8_t* frame = nullptr;
};

Layers LayersInUse()
{
    Layers layers{nullptr, LayerBuf, DisplayBuf};
    // A second layer that points at the display buffer counts as none, since it would only cover
    // the picture with itself.
    if (SecondLayer && SecondLayer != DisplayBuf)
        layers.second = SecondLayer;
    return layers;
}

uint8_t NibbleAt(const uint8_t* row, int x)
{
    // The even pixel is in the low half of its byte, the odd one in the high half.
    return x & 1 ? row[x / 2] >> 4 : row[x / 2] & 15;
}

// One source row of the drawing size into `out`, one colour for each pixel drawn.
using RowRenderer = void (*)(const Layers&, int y, uint32_t* out);

void RenderTiles(const Layers& layers, int y, uint32_t* out)
{
    const int row_bytes = HRes / 8;
    // The guard avoids a division by zero when no tile height is set. With tiles of 12 rows,
    // source row 30 is in tile row 2.
    const int tile_row = y / std::max(ytileheight, 1);
    const uint8_t* frame = layers.frame + y * row_bytes;
    const uint8_t* layer = layers.layer ? layers.layer + y * row_bytes : nullptr;
    for (int k = 0; k < row_bytes; ++k) {
        // The layer is merged with OR: it can light a pixel but not darken one, and no transparent
        // colour applies.
        const int bits = frame[k] | (layer ? layer[k] : 0);
        // Rows beyond the last tile use the final entry instead of reading past the colour tables.
        const int tile = std::min(tile_row * X_TILE + k, X_TILE * Y_TILE - 1);
        const uint32_t colours[2] = {TileColour(tile, false), TileColour(tile, true)};
        // The lowest bit is the leftmost pixel.
        for (int bit = 0; bit < 8; ++bit)
            *out++ = colours[bits >> bit & 1];
    }
}

// Looks for each pixel from the top layer down and stops at the first index that is not that
// layer's transparent one. The indexes are never negative, so -1 can stand for nothing found yet.
// The frame has no transparent index, so every pixel gets a colour.
template <typename Index, typename Colour>
void RenderIndexed(const Layers& layers, int y, uint32_t* out, Index index_at, Colour colour_of)
{
    const size_t row = static_cast<size_t>(y) * HRes;
    for (int x = 0; x < HRes; ++x) {
        // Counts from the start of the buffer, not of the row; for nibbles this puts each row on a
        // byte boundary only if the width is even.
        const size_t i = row + x;
        int value = -1;
        if (layers.second) {
            value = index_at(layers.second, i);
            if (value == transparents)
                value = -1;
        }
        if (value < 0 && layers.layer) {
            value = index_at(layers.layer, i);
            if (value == transparent)
                value = -1;
        }
        if (value < 0)
            value = index_at(layers.frame, i);
        out[x] = colour_of(value);
    }
}

void RenderNibbles(const Layers& layers, int y, uint32_t* out)
{
    RenderIndexed(
        layers, y, out, [](const uint8_t* buffer, size_t i) { return static_cast<int>(NibbleAt(buffer, i)); },
        NibbleColour);
}

void RenderBytes(const Layers& layers, int y, uint32_t* out)
{
    RenderIndexed(layers, y, out, [](const uint8_t* buffer, size_t i) { return static_cast<int>(buffer[i]); },
                  ByteColour);
}

void RenderRgb555(const Layers& layers, int y, uint32_t* out)
{
    const size_t row = static_cast<size_t>(y) * HRes;
    const auto* frame = reinterpret_cast<const uint16_t*>(layers.frame) + row;
    const auto* layer = layers.layer ? reinterpret_cast<const uint16_t*>(layers.layer) + row : nullptr;
    // Only one layer is looked at in this format; layers.second is left aside.
    for (int x = 0; x < HRes; ++x)
        out[x] = Widen555(layer && layer[x] != RGBtransparent ? layer[x] : frame[x]);
}

// By display type, from MODE 1.
constexpr RowRenderer kRenderers[] = {RenderTiles, RenderNibbles, RenderNibbles, RenderRgb555, RenderBytes};

RowRenderer RendererInUse()
{
    const int mode = DISPLAY_TYPE - kMode1;
    if (mode < 0 || mode >= static_cast<int>(std::size(kRenderers)))
        return nullptr;
    return kRenderers[mode];
}

// Renders every active line, each source row repeated and each pixel widened to the scan-out's size.
void CaptureFrame()
{
    const int width = timing.h_active, height = timing.v_active;
    const RowRenderer render = RendererInUse();
    // Leaving at this point keeps the last frame and its count as they were.
    if (!render || !DisplayBuf || width < 1 || width > kWidest || height < 1 || height > kTallest || HRes < 1 ||
        VRes < 1)
        return;
    // Writes to the frame that the host is not reading; with none in front yet, that is frame 0.
    const int target = s_capture.front == 0 ? 1 : 0;
    // Taken at the largest size, so a later change of resolution can use the same memory.
    if (!s_capture.frames[target])
        s_capture.frames[target] = std::make_unique<uint32_t[]>(kWidest * kTallest);
    uint32_t* const frame = s_capture.frames[target].get();
    // Whole-number scaling: a 320 x 240 drawing on 1280 x 720 is shown 4 across and 3 down. A
    // drawing larger than the scan-out gets 1, not 0.
    const int across = std::max(width / HRes, 1), down = std::max(height / VRes, 1);
    static uint32_t source[kWidest];
    const Layers layers = LayersInUse();
    for (int y = 0; y < std::min(VRes * down, height); y += down) {
        render(layers, y / down, source);
        uint32_t* row = frame + static_cast<size_t>(y) * width;
        // Columns to the right of the scaled drawing repeat its last pixel.
        for (int x = 0; x < width; ++x)
            row[x] = source[std::min(x / across, HRes - 1)];
        for (int again = 1; again < down && y + again < height; ++again)
            std::copy_n(row, width, row + static_cast<size_t>(again) * width);
    }
    s_capture.width = width;
    s_capture.height = height;
    // The pixels and the size are in place before the frame comes to the front, and the count
    // moves last.
    s_capture.front = target;
    ++s_capture.count;
}

} // namespace

std::atomic<int> v_scanline = 2;
std::atomic<uint32_t> video_frames = 0;

void StartScanOut()
{
    v_scanline = 2;
    // Frames from before the restart are hidden, though their memory stays.
    s_capture.front = -1;
    s_capture.count = 0;
    s_capture.want = 0;
    s_capture.every = 0;
    s_capture.line_fraction = 0;
    // Set last, as the tick does nothing until it is true.
    s_capture.running = true;
}

void TickScanOut()
{
    if (!s_capture.running || timing.v_total <= 0)
        return;
    // Works in thousandths of a line, as a tick is 1/1000 s. With 525 lines, 31500 are due each
    // tick: 31 lines now and 500 thousandths carried over, so the next tick moves 32.
    const int lines = s_capture.line_fraction + timing.v_total * 60;
    s_capture.line_fraction = lines % 1000;
    const int next = v_scanline + lines / 1000;
    // A tick covers about 0.06 of a frame, so it can pass the end at most once.
    if (next >= timing.v_total)
        ++video_frames;
    v_scanline = next % timing.v_total;

    // Without a recent question from the host the scan line still moves, but nothing is rendered.
    if (s_capture.want <= 0)
        return;
    --s_capture.want;
    if (++s_capture.every < kCapturePeriod)
        return;
    s_capture.every = 0;
    CaptureFrame();
}

// Waits for the frame count to change, so a call in mid-frame returns at the next start. A limit
// of 0 waits without end. Before the scan-out runs it returns at once, as the count would not
// move.
void WaitForFrameStart(uint64_t limit_us)
{
    if (!s_capture.running)
        return;
    const uint32_t frame = video_frames;
    const uint64_t start = time_us_64();
    while (video_frames == frame && (limit_us == 0 || time_us_64() - start < limit_us))
        tight_loop_contents();
}

int VideoDisplayInfo(int* w, int* h, int* frames)
{
    // Asking is what starts the capture, so the first call after a start finds no frame yet.
    s_capture.want = kWantedTicks;
    if (w)
        *w = s_capture.width;
    if (h)
        *h = s_capture.height;
    if (frames)
        *frames = s_capture.count;
    // 1 when a frame is ready, -2 while running without one, -1 when the scan-out has not started.
    return s_capture.front >= 0 ? 1 : s_capture.running ? -2 : -1;
}

int VideoDisplayFrame(int panel, uint32_t* px, int max)
{
    s_capture.want = kWantedTicks;
    // Read once, so that the checks and the copy use the same frame even if a capture finishes in
    // between.
    const int front = s_capture.front;
    if (panel != 0 || front < 0 || !px || max <= 0)
        return 0;
    // Counted in pixels; a smaller `max` cuts the picture short, and the result tells how many
    // were copied.
    const int count = std::min(max, s_capture.width * s_capture.height);
    std::copy_n(s_capture.frames[front].get(), count, px);
    return count;
}

const char* VideoDisplayLoop()
{
    if (!s_capture.running)
        return "";
    return kEdition.has_vga ? "QVgaLine1" : ResolutionOf(video_resolution).loop;
}

} // namespace fw
