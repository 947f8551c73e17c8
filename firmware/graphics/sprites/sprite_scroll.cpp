// SPRITE SCROLL: moves the picture under the sprites. Layer 0 and the static objects go with it.
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/sprites/collisions.h"
#include "firmware/devices/touch/pointer.h"

#include <optional>

namespace fw {
namespace {

// What the uncovered strip shows: without a value what left at the other edge, with kNoColour whatever is there.
using StripColour = std::optional<int>;

// An object that leaves at one edge comes back at the other when its centre does.
void ScrollObject(int& start, int size, int distance, int extent)
{
    const int centre = start + size / 2 + distance;
    start += distance + (centre >= extent ? -extent : centre < 0 ? extent : 0);
}

void ScrollObjects(int dx, int dy)
{
    for (SpriteRecord* sprite : SpriteStack()) {
        if (sprite->layer == 0) {
            ScrollObject(sprite->position.x, sprite->width, dx, HRes);
            ScrollObject(sprite->position.y, sprite->height, dy, VRes);
        }
    }
    for (StaticObject& object : stobjects) {
        if (object.active) {
            ScrollObject(object.x, object.width, dx, HRes);
            ScrollObject(object.y, object.height, dy, VRes);
        }
    }
}

void FillStrip(const Rect& strip, StripColour colour)
{
    if (colour && *colour != kNoColour)
        FillRect(strip, *colour);
}

// To the right for a positive distance. The fast pair hides the depth of the surface.
void ScrollBufferH(int dx, StripColour colour)
{
    const Rect strip = Rect::OfSize(dx > 0 ? 0 : HRes + dx, 0, std::abs(dx), VRes);
    uint8_t* row = TakeScratch<uint8_t>(NibbleBytes(HRes)).data();
    for (int y = 0; y < VRes; ++y) {
        ReadBufferFast(0, y, HRes - 1, y, row);
        DrawBufferFast(dx, y, dx + HRes - 1, y, kOpaque, row);
        const int wrapped = dx > 0 ? dx - HRes : dx + HRes;
        if (!colour)
            DrawBufferFast(wrapped, y, wrapped + HRes - 1, y, kOpaque, row);
    }
    FillStrip(strip, colour == kNoColour && dx % 2 != 0 ? kBlack : colour);
}

// Up for a positive distance.
void ScrollBufferV(int dy, StripColour colour)
{
    const size_t row_bytes = IsDrawingOnNibbles() ? NibbleBytes(HRes) : HRes / 8;
    if (colour)
        FillStrip(ShiftRows(dy, VRes, row_bytes), colour);
    else
        std::rotate(WriteBuf, WriteBuf + (dy + VRes) % VRes * row_bytes, WriteBuf + VRes * row_bytes);
}

} // namespace

// SPRITE SCROLL right, up [, colour]
void ScrollUnderSprites(Text text)
{
    const FormArguments args(text, 2, 3);
    CheckSpritesNotHidden();
    const int right = args.Ranged(0, -(HRes / 2) - 1, HRes);
    const int up = args.Ranged(1, -(VRes / 2) - 1, VRes);
    const StripColour colour = args.Has(2) ? StripColour(getColour(args[2], true)) : std::nullopt;
    if (right == 0 && up == 0)
        return;
    CursorHide();
    LiftAllSprites();
    ScrollObjects(right, -up);
    if (right != 0)
        ScrollBufferH(right, colour);
    if (up != 0)
        ScrollBufferV(up, colour);
    LayAllSprites(1);
    ProcessAllCollisions();
}

} // namespace fw
