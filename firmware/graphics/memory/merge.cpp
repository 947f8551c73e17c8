/*
 * Overlays the layer on the frame buffer and writes the result to the display, once or repeatedly.
 * `blitmerge` cuts the area into strips and bands, merges packed pixels on the stack and hands
 * each band to `copyframetoscreen`. A repeated merge is only a record with a due time, so it
 * advances when `PollRepeatedMerge` is called. `mergedone` links `blitmerge` to `AwaitMerge`,
 * which clears it and waits for it to be set.
 */
#include "firmware/graphics/memory/merge.h"

#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/spi_panel.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

#include <cstring>
#include <optional>

namespace fw {
namespace {

constexpr int kBandBytes = 1280;
constexpr int kLongestPeriod = 600'000;     // milliseconds
constexpr uint64_t kShortestPause = 10'000; // microseconds: merging back to back would starve the program
constexpr uint64_t kLongestWait = 100'000;  // for a merge, or for the top of the frame

// `pause` and `due` are in microseconds; `due` is compared with `time_us_64()`.
struct RepeatedMerge {
    Rect area;
    int transparent;
    uint64_t pause;
    uint64_t due;
};

constinit std::optional<RepeatedMerge> repeated_merge;
bool mergedone;

// Eight pixels a step: a nibble of `mask` is 15 where the layer's pixel is not the transparent one.
uint32_t MergeWord(uint32_t frame, uint32_t layer, uint32_t transparent_nibbles)
{
    const uint32_t differs = layer ^ transparent_nibbles;
    // Adding 7 to the low three bits of a nibble sets its top bit unless they are all 0, and
    // OR-ing `differs` covers the top bit itself. The sum is at most 14, so nothing carries into
    // the next nibble. A difference of 0 gives mask 0; 1 or 8 gives 15.
    const uint32_t mask = (((differs | ((differs & 0x77777777) + 0x77777777)) >> 3) & 0x11111111) * 15;
    return frame ^ ((frame ^ layer) & mask);
}

void merge_scanline(uint8_t* out, const uint8_t* frame, const uint8_t* layer, int bytes, int transparent)
{
    // Repeats the value in all eight nibbles: 3 becomes 0x33333333.
    const uint32_t transparent_nibbles = 0x11111111u * static_cast<uint32_t>(transparent);
    int i = 0;
    for (; i + 4 <= bytes; i += 4) {
        uint32_t words[2];
        // `memcpy` because a strip may start at any byte, so the addresses need not be aligned for
        // a word.
        std::memcpy(&words[0], frame + i, 4);
        std::memcpy(&words[1], layer + i, 4);
        const uint32_t merged = MergeWord(words[0], words[1], transparent_nibbles);
        std::memcpy(out + i, &merged, 4);
    }
    for (; i < bytes; ++i) {
        // Handles the last one to three bytes. With transparent 0 and layer byte 0x05, the mask is
        // 0xF0: the high pixel comes from the frame, the low one from the layer.
        const int from_frame =
            ((layer[i] & 0x0F) == transparent ? 0x0F : 0) | (layer[i] >> 4 == transparent ? 0xF0 : 0);
        out[i] = static_cast<uint8_t>((frame[i] & from_frame) | (layer[i] & ~from_frame));
    }
}

void MergeStrip(const Rect& strip, int transparent)
{
    const NibbleImage frame = SurfaceAt(FrameBuf);
    const NibbleImage layer = SurfaceAt(LayerBuf);
    // Merging works on whole bytes, so an odd edge takes in a neighbour. Columns 5 to 10 need
    // bytes 2 to 5, which hold pixels 4 to 11; `strip.left % 2` then makes the copy start at pixel
    // 1 of the band.
    const int first_byte = strip.left / 2;
    const int bytes = strip.right / 2 - first_byte + 1;
    const int band_rows = kBandBytes / bytes;
    uint8_t band[kBandBytes];
    for (int top = strip.top; top <= strip.bottom; top += band_rows) {
        const int rows = std::min(band_rows, strip.bottom - top + 1);
        for (int row = 0; row < rows; ++row) {
            merge_scanline(band + row * bytes, frame.Row(top + row) + first_byte, layer.Row(top + row) + first_byte,
                           bytes, transparent);
        }
        copyframetoscreen(band, strip.left % 2, 2 * bytes, Rect::OfSize(strip.left, top, strip.Width(), rows));
    }
}

void StartRepeatedMerge(const Rect& area, int transparent, int64_t milliseconds)
{
    // Drawing straight to a panel would be overwritten by the next merge, so it moves to the frame
    // buffer.
    if (!WriteBuf) {
        WriteBuf = FrameBuf;
        setframebuffer();
    }
    // A due time of 0 makes the poll below merge at once. A period of 0 ms becomes a pause of
    // 10,000 microseconds.
    repeated_merge = {area, transparent, std::max<uint64_t>(milliseconds * 1000, kShortestPause), 0};
    PollRepeatedMerge();
}

} // namespace

void blitmerge(const Rect& area, int transparent)
{
    if (!FrameBuf || !LayerBuf)
        return;
    AwaitTopOfFrame();
    const Rect visible = area.ClippedTo(DisplayArea());
    // At most 1280 columns a strip, so even one row always fits the band.
    for (int left = visible.left; left <= visible.right; left += kBandBytes)
        MergeStrip(Rect::OfSize(left, visible.top, kBandBytes, visible.Height()).ClippedTo(visible), transparent);
    mergedone = true;
}

void CheckMergeBuffers()
{
    if (!LayerBuf)
        error("Layer not created");
    if (!FrameBuf)
        error("Framebuffer not created");
}

void MergeAsAsked(const Rect& area, int transparent, const Arguments& args, int mode)
{
    // A missing mode and B both merge before returning. Without background merging the mode is not
    // looked at.
    if (!kHasBackgroundMerge || !args.Has(mode) || args.Is(mode, "B"))
        blitmerge(area, transparent);
    else if (args.Is(mode, "R"))
        StartRepeatedMerge(area, transparent, args.Int(mode + 1, 0, kLongestPeriod, 0));
    else if (args.Is(mode, "A"))
        StopRepeatedMerge();
    else
        SyntaxError();
}

bool IsMergeRepeating()
{
    return repeated_merge.has_value();
}

void StopRepeatedMerge()
{
    repeated_merge.reset();
}

void PollRepeatedMerge()
{
    if (!repeated_merge || time_us_64() < repeated_merge->due)
        return;
    blitmerge(repeated_merge->area, repeated_merge->transparent);
    // Counted from the end of the merge: one that takes 30 ms with a pause of 50 ms starts about
    // every 80 ms.
    repeated_merge->due = time_us_64() + repeated_merge->pause;
}

void AwaitMerge()
{
    // Cleared first, so only a merge that finishes after this call counts. The loop polls, so it
    // can run the due merge itself; with none due within 100 ms it gives up.
    mergedone = false;
    const uint64_t limit = time_us_64() + kLongestWait;
    while (true) {
        PollRepeatedMerge();
        if (mergedone || time_us_64() >= limit)
            return;
        CheckAbort();
        sleep_us(500);
    }
}

// A panel that is not selected never answers 0, so the wait has a limit.
void AwaitTopOfFrame()
{
    if (!HasScanLineRegister(Option.DISPLAY_TYPE))
        return;
    const uint64_t limit = time_us_64() + kLongestWait;
    while (GetLineILI9341() != 0 && time_us_64() < limit)
        tight_loop_contents();
}

} // namespace fw
