// FRAMEBUFFER in the video editions. A frame buffer, a layer, a second frame buffer and a top layer are screens of the
// current mode; the drivers draw into whichever `WriteBuf` names, and the scan-out shows the layers over the screen by
// itself. The second frame and the top layer stand for the screen itself (`DisplayBuf`) while they do not exist.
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

enum class Surface { Display, Frame, Layer, Top, Second };

constexpr KeywordValue<Surface> kSurfaces[] = {{"N", Surface::Display},
                                               {"F", Surface::Frame},
                                               {"L", Surface::Layer},
                                               {"T", Surface::Top},
                                               {"2", Surface::Second}};

// The RP2040 boards have no room for the second pair: there T and 2 are the screen itself.
constexpr bool kHasSecondPair = kEdition.is_rp2350;

// Null for a buffer that does not exist.
uint8_t* BufferOf(Surface surface)
{
    if (!kHasSecondPair && (surface == Surface::Top || surface == Surface::Second))
        return DisplayBuf;
    switch (surface) {
    case Surface::Frame: return FrameBuf;
    case Surface::Layer: return LayerBuf;
    case Surface::Top: return SecondLayer != DisplayBuf ? SecondLayer : nullptr;
    case Surface::Second: return SecondFrame != DisplayBuf ? SecondFrame : nullptr;
    case Surface::Display: break;
    }
    return DisplayBuf;
}

// What COPY says of a missing buffer, and what WRITE says.
const char* MissingForCopy(Surface surface, bool is_source)
{
    switch (surface) {
    case Surface::Top: return "Layer 2 not created";
    case Surface::Second: return "Frame 2 not created";
    default: return is_source ? "Source buffer not created" : "Destination buffer not created";
    }
}

const char* MissingForWrite(Surface surface)
{
    switch (surface) {
    case Surface::Layer: return "Layer buffer not created";
    case Surface::Top: return "Layer Top not created";
    case Surface::Second: return "Frame buffer 2 not created";
    default: return StandardMessage(Err::NoFrameBuffer);
    }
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
    return slot && (FrameBuf == slot || LayerBuf == slot || SecondFrame == slot || SecondLayer == slot);
}

// A screen of the current mode for a buffer: the spare video memory when it is free, else the heap, whose shortage
// `short_of_ram` names (the heap's own message when null).
uint8_t* NewScreen(const char* short_of_ram)
{
    uint8_t* slot = shared_slot();
    if (IsSlotTaken(slot) || (slot && DISPLAY_TYPE == kMode1 && HasWideTiles() && kEdition.is_rp2350))
        slot = nullptr; // the tile colours lie behind the screens there
    if (!slot && short_of_ram && FreeSpaceOnHeap() < static_cast<int>(ScreenSize))
        error(short_of_ram, static_cast<int>(ScreenSize));
    uint8_t* const buffer = slot ? slot : GetArray<uint8_t>(ScreenSize);
    std::memset(buffer, 0, ScreenSize);
    return buffer;
}

void CloseBuffer(uint8_t*& buffer)
{
    if (buffer && WriteBuf == buffer)
        WriteBuf = DisplayBuf;
    freeframebuffer(std::exchange(buffer, nullptr));
}

// The second frame and the top layer fall back to the screen rather than to null.
void CloseSecond(uint8_t*& buffer)
{
    if (buffer == DisplayBuf)
        return;
    CloseBuffer(buffer);
    buffer = DisplayBuf;
}

// The second layer shows only in the modes whose scan-out stacks two layers.
void RequireTwoLayerMode()
{
    if (DISPLAY_TYPE != kMode2 && DISPLAY_TYPE != kMode5)
        StandardError(Err::InvalidForScreenMode);
}

// FRAMEBUFFER CREATE [2]
void CreateFrame(Text text)
{
    if (kHasSecondPair && checkstring(text, "2")) {
        if (SecondFrame != DisplayBuf)
            error("Framebuffer 2 already exists");
        SecondFrame = NewScreen(nullptr);
        return;
    }
    if (!AtStatementEnd(text))
        SyntaxError();
    if (FrameBuf)
        error("Framebuffer already exists");
    FrameBuf = NewScreen(nullptr);
}

int64_t TransparentArgument(Text text)
{
    const int highest = DISPLAY_TYPE == kMode5 ? 255 : DISPLAY_TYPE == kMode4 ? 0xFFFFFF : 15;
    return Arguments(text, 1).Int(0, 0, highest, 0);
}

// FRAMEBUFFER LAYER TOP [transparent]
void CreateTopLayer(Text text)
{
    RequireTwoLayerMode();
    const auto colour = static_cast<uint8_t>(TransparentArgument(text));
    if (SecondLayer != DisplayBuf)
        error("Layer already exists");
    SecondLayer = NewScreen("Not enough RAM for the second layer (% bytes)");
    transparents = colour;
}

// FRAMEBUFFER LAYER [transparent]
void CreateLayer(Text text)
{
    if (const Text rest = checkstring(text, "TOP"); kHasSecondPair && rest)
        return CreateTopLayer(rest);
    const int64_t colour = TransparentArgument(text);
    if (LayerBuf)
        error("Layer already exists");
    LayerBuf = NewScreen("Not enough RAM for the layer (% bytes)");
    if (DISPLAY_TYPE == kMode4)
        RGBtransparent = RGB555(static_cast<int>(colour));
    else
        transparent = static_cast<uint8_t>(colour);
}

// FRAMEBUFFER WRITE N | F | L | T | 2
void ChooseTarget(Text text)
{
    CursorHide();
    const Surface surface = GetKeyword(text, kSurfaces);
    uint8_t* const buffer = BufferOf(surface);
    if (!buffer)
        error(MissingForWrite(surface));
    WriteBuf = buffer;
}

// FRAMEBUFFER CLOSE [F | L | T | 2]
void Close(Text text)
{
    if (AtStatementEnd(text))
        return CloseVideoFrameBuffers();
    switch (GetKeyword(text, kSurfaces)) {
    case Surface::Frame: return CloseBuffer(FrameBuf);
    case Surface::Layer: return CloseBuffer(LayerBuf);
    case Surface::Top: return CloseSecond(SecondLayer);
    case Surface::Second: return CloseSecond(SecondFrame);
    case Surface::Display: SyntaxError();
    }
}

// FRAMEBUFFER COPY from, to [, B]
void Copy(Text text)
{
    const Arguments args(text, 3);
    const Surface from = GetKeyword(args[0], kSurfaces), to = GetKeyword(args[1], kSurfaces);
    const uint8_t* source = BufferOf(from);
    uint8_t* destination = BufferOf(to);
    if (!source)
        error(MissingForCopy(from, true));
    if (!destination)
        error(MissingForCopy(to, false));
    if (!kHasSecondPair && source == destination)
        error("Buffer not created");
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
    CloseSecond(SecondLayer);
    CloseSecond(SecondFrame);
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
