// FRAMEBUFFER in the video editions. A frame buffer and a layer are screens of the current mode; the drivers draw
// into whichever `WriteBuf` names, and the scan-out shows the layer over the screen by itself.
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/video/video.h"
#include "firmware/video/video_memory.h"

#include <cstring>
#include <utility>

namespace fw {
namespace {

enum class Surface { Display, Frame, Layer };

constexpr KeywordValue<Surface> kSurfaces[] = {{"N", Surface::Display}, {"F", Surface::Frame}, {"L", Surface::Layer}};

uint8_t* BufferOf(Surface surface)
{
    return surface == Surface::Frame ? FrameBuf : surface == Surface::Layer ? LayerBuf : DisplayBuf;
}

bool IsInVideoMemory(const uint8_t* p)
{
    return p >= FRAMEBUFFER && p < FRAMEBUFFER + framebuffersize;
}

// Where a buffer of one screen can live inside the video memory, beside the screen; null when there is no room.
uint8_t* shared_slot()
{
    if (DISPLAY_TYPE == kMode1 && kEdition.has_hdmi && !IsWideScanOut(video_resolution))
        return framebuffersize >= 4 * ScreenSize ? DisplayBuf + 3 * ScreenSize : nullptr;
    return ScreenSize < framebuffersize / 2 ? DisplayBuf + ScreenSize : nullptr;
}

void freeframebuffer(uint8_t* p)
{
    if (p && !IsInVideoMemory(p))
        FreeMemory(p);
}

bool IsSlotTaken(const uint8_t* slot)
{
    return slot && (FrameBuf == slot || LayerBuf == slot);
}

void CreateBuffer(uint8_t*& buffer, const char* already_there)
{
    if (buffer)
        error(already_there);
    uint8_t* slot = shared_slot();
    if (IsSlotTaken(slot) || (slot && DISPLAY_TYPE == kMode1 && HasWideTiles() && kEdition.is_rp2350))
        slot = nullptr; // the tile colours lie behind the screens there
    buffer = slot ? slot : GetArray<uint8_t>(ScreenSize);
    std::memset(buffer, 0, ScreenSize);
}

void CloseBuffer(uint8_t*& buffer)
{
    if (buffer && WriteBuf == buffer)
        WriteBuf = DisplayBuf;
    freeframebuffer(std::exchange(buffer, nullptr));
}

void CreateFrame(Text)
{
    CreateBuffer(FrameBuf, "Framebuffer already exists");
}

// FRAMEBUFFER LAYER [transparent]
void CreateLayer(Text text)
{
    const int highest = DISPLAY_TYPE == kMode5 ? 255 : DISPLAY_TYPE == kMode4 ? 0xFFFFFF : 15;
    const int64_t colour = Arguments(text, 1).Int(0, 0, highest, 0);
    CreateBuffer(LayerBuf, "Layer already exists");
    if (DISPLAY_TYPE == kMode4)
        RGBtransparent = RGB555(static_cast<int>(colour));
    else
        transparent = static_cast<uint8_t>(colour);
}

void ChooseTarget(Text text)
{
    CursorHide();
    const Surface surface = GetKeyword(text, kSurfaces);
    uint8_t* const buffer = BufferOf(surface);
    if (!buffer)
        error(surface == Surface::Layer ? "Layer buffer not created" : StandardMessage(Err::NoFrameBuffer));
    WriteBuf = buffer;
}

void Close(Text text)
{
    if (checkstring(text, "F"))
        CloseBuffer(FrameBuf);
    else if (checkstring(text, "L"))
        CloseBuffer(LayerBuf);
    else
        CloseVideoFrameBuffers();
}

void Copy(Text text)
{
    const Arguments args(text, 3);
    const uint8_t* source = BufferOf(GetKeyword(args[0], kSurfaces));
    uint8_t* destination = BufferOf(GetKeyword(args[1], kSurfaces));
    if (!source)
        error("Source buffer not created");
    if (!destination)
        error("Destination buffer not created");
    if (args.size() == 3 && !args.Is(2, "B"))
        SyntaxError();
    WaitForFrameStart(50'000);
    std::memmove(destination, source, ScreenSize);
}

struct MergeConstants {
    uint32_t pattern, low, high;
    int shift;
    uint32_t pixel;
};

// The layer over the frame into `dest`, a word at a time: every pixel whose layer value is not the transparent one.
void merge_buffers(uint8_t* dest, const uint8_t* frame, const uint8_t* layer, uint32_t bytes, const MergeConstants& k)
{
    constexpr uint32_t kPiece = 256;
    uint32_t frame_words[kPiece / 4], layer_words[kPiece / 4];
    for (uint32_t done = 0; done < bytes; done += kPiece) {
        const uint32_t size = std::min(kPiece, bytes - done);
        std::memcpy(frame_words, frame + done, size);
        std::memcpy(layer_words, layer + done, size);
        for (uint32_t i = 0; i < (size + 3) / 4; ++i) {
            const uint32_t x = layer_words[i] ^ k.pattern;
            const uint32_t m = ((k.high & (x | (k.low + (k.low & x)))) >> k.shift) * k.pixel;
            frame_words[i] = (m & (layer_words[i] ^ frame_words[i])) ^ frame_words[i];
        }
        std::memcpy(dest + done, frame_words, size);
    }
}

// FRAMEBUFFER MERGE [transparent]
void Merge(Text text)
{
    if (!FrameBuf)
        StandardError(Err::NoFrameBuffer);
    if (!LayerBuf)
        error("Layer buffer not created");
    if (DISPLAY_TYPE == kMode1)
        StandardError(Err::InvalidForScreenMode);
    const Arguments args(text, 3);
    MergeConstants k{};
    if (DISPLAY_TYPE == kMode4) {
        const auto colour = static_cast<uint32_t>(RGB555(static_cast<int>(args.Int(0, 0, 0xFFFFFF, 0))));
        k = {colour * 0x00010001u, 0x7FFF7FFF, 0x80008000, 15, 0xFFFF};
    } else if (DISPLAY_TYPE == kMode5) {
        k = {static_cast<uint32_t>(args.Int(0, 0, 255, 0)) * 0x01010101u, 0x7F7F7F7F, 0x80808080, 7, 0xFF};
    } else {
        k = {static_cast<uint32_t>(args.Int(0, 0, 15, 0)) * 0x11111111u, 0x77777777, 0x88888888, 3, 0xF};
    }
    WaitForFrameStart(50'000);
    merge_buffers(DisplayBuf, FrameBuf, LayerBuf, ScreenSize, k);
}

void Wait(Text)
{
    WaitForFrameStart(50'000);
}

} // namespace

void CloseVideoFrameBuffers()
{
    CursorHide();
    CloseBuffer(FrameBuf);
    CloseBuffer(LayerBuf);
    SecondLayer = SecondFrame = DisplayBuf;
    WriteBuf = DisplayBuf;
}

void VideoFrameBufferStatement(const uint8_t* text)
{
    static constexpr Subcommand kForms[] = {{"CREATE", CreateFrame}, {"LAYER", CreateLayer}, {"WRITE", ChooseTarget},
                                            {"CLOSE", Close},        {"COPY", Copy},         {"MERGE", Merge},
                                            {"WAIT", Wait}};
    DispatchSubcommand(text, kForms);
}

} // namespace fw
