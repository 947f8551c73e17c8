/*
 * Finds what a sprite touches: other sprites, display edges and static objects. Each check
 * rebuilds the sprite's collision list, while its contact mask and edge bits persist, so that a
 * lasting contact with a sprite or an edge is not listed again. ProcessCollisions checks one
 * sprite, and ProcessAllCollisions checks the shown ones and gathers their numbers in the list of
 * slot 0. Both set the flag and signal the interrupt if a routine is set. TestPixelCollision is
 * separate and measures how deep the saved background reaches into a sprite.
 */
#include "firmware/graphics/sprites/collisions.h"

#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/interpreter/heap.h"

namespace fw {
namespace {

// Single bits, so that a sprite in a corner can hold two at once in `edges`.
enum Edge : uint8_t { kLeftEdge = 1, kTopEdge = 2, kRightEdge = 4, kBottomEdge = 8 };

// Sprite 1 has bit 0 and sprite 5 has bit 4. The number must be 1 to 64, or the shift is
// undefined.
uint64_t MaskBit(const SpriteRecord& sprite)
{
    return uint64_t{1} << (sprite.Number() - 1);
}

void SetContact(SpriteRecord& sprite, const SpriteRecord& other, bool touches)
{
    sprite.collision_mask = touches ? sprite.collision_mask | MaskBit(other) : sprite.collision_mask & ~MaskBit(other);
}

// Side by side counts. Layer 0 meets every layer, the others only their own.
bool Touch(const SpriteRecord& a, const SpriteRecord& b)
{
    // Only `b` is tested for being shown, so the caller answers for `a`. With `a` in columns 0 to
    // 9, the grown area ends at 10: a sprite starting at 10 touches, one starting at 11 does not.
    const Rect area = a.Area();
    return b.shown && (a.layer == 0 || b.layer == 0 || a.layer == b.layer) &&
           Rect{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1}.Overlaps(b.Area());
}

void CheckOtherSprites(SpriteRecord& sprite, bool mutual)
{
    for (SpriteRecord* other : std::span(spritebuff).subspan(1)) {
        if (!other || other == &sprite)
            continue;
        const bool touches = Touch(sprite, *other);
        // Only a new contact is listed; the mask bit must be read before SetContact changes it.
        if (touches && !(sprite.collision_mask & MaskBit(*other)))
            sprite.collisions.Add(other->Number());
        SetContact(sprite, *other, touches);
        if (mutual)
            SetContact(*other, sprite, touches);
    }
}

// An edge that finds the list full is reported by a later check.
void edgecollision(SpriteRecord& sprite, bool is_past, Edge edge)
{
    // The bit stays set while the sprite is past the edge, so one crossing gives one entry. Coming
    // back clears it, and the next crossing counts again.
    if (!is_past)
        sprite.edges &= ~edge;
    else if (!(sprite.edges & edge) && sprite.collisions.Add(CollisionList::kEdgeEntry + edge))
        sprite.edges |= edge;
}

void checklimits(SpriteRecord& sprite)
{
    const Rect area = sprite.Area();
    edgecollision(sprite, area.left < 0, kLeftEdge);
    edgecollision(sprite, area.top < 0, kTopEdge);
    edgecollision(sprite, area.right >= HRes, kRightEdge);
    edgecollision(sprite, area.bottom >= VRes, kBottomEdge);
}

void CheckSTCollisions(SpriteRecord& sprite)
{
    // Static objects have no contact memory, so an overlap is listed at every check. Unlike
    // sprites, they must really overlap; lying side by side is not enough.
    for (int number = 1; number <= kMaxSprites; ++number) {
        const StaticObject& object = stobjects[number];
        if (!object.active || !sprite.Area().Overlaps(Rect::OfSize(object.x, object.y, object.width, object.height)))
            continue;
        sprite.collisions.Add(CollisionList::kStaticEntry + number);
        STCollisionFound = true;
        if (STCollisionInterrupt)
            IntSignal();
        // With several objects hit, the highest number is the one that remains.
        sprite_hit_st = sprite.Number();
        st_which_collided = number;
    }
}

// Whether it found anything to report.
bool SpriteCollisions(SpriteRecord& sprite, bool mutual)
{
    sprite.collisions = {};
    CheckOtherSprites(sprite, mutual);
    checklimits(sprite);
    CheckSTCollisions(sprite);
    return sprite.collisions.count > 0;
}

void StartCheck()
{
    // With a routine set, the flag may still be waiting for the dispatcher, and clearing it would
    // lose that collision.
    if (!COLLISIONInterrupt)
        CollisionFound = false;
    sprite_which_collided = -1;
    if (spritebuff[0])
        spritebuff[0]->collisions = {};
}

void ReportCollision(int number)
{
    CollisionFound = true;
    sprite_which_collided = number;
    if (COLLISIONInterrupt)
        IntSignal();
}

// Made once for an image, with the transparent value of that moment.
const PixelSpan* getspritebounds(SpriteRecord& sprite)
{
    // A copy shares the spans of its original, so the table is built once for all of them.
    SpriteRecord& owner = sprite.original ? *sprite.original : sprite;
    if (owner.spans)
        return owner.spans;
    // One block holds a span for each row, followed by one for each column. The initial value is
    // empty: no position lies between its ends, and the first pixel found replaces both.
    owner.spans = GetArray<PixelSpan>(owner.height + owner.width);
    std::fill_n(owner.spans, owner.height + owner.width, PixelSpan{INT16_MAX, -1});
    // The latest pixel simply becomes the last, which is right only while pixels arrive with x and
    // y rising.
    const auto extend = [](PixelSpan& span, int at) {
        span = {std::min(span.first, static_cast<int16_t>(at)), static_cast<int16_t>(at)};
    };
    const Rect area = Rect::OfSize(0, 0, owner.width, owner.height);
    ForEachPixelOf(area, [&](int x, int y) {
        if (GetNibble(owner.image, area.IndexOf(x, y)) != sprite_transparent) {
            extend(owner.spans[y], x);
            extend(owner.spans[owner.height + x], y);
        }
    });
    return owner.spans;
}

// How many pixels deep something reaches into a stretch, from its start and from its end.
struct Reach {
    int from_start = 0;
    int from_end = 0;

    void Include(int at, int first, int last)
    {
        // In a stretch from 2 to 9, a pixel at 4 reaches 3 deep from the start and 6 from the end.
        // The deepest pixel counts on each side.
        if (at >= first && at <= last) {
            from_start = std::max(from_start, at - first + 1);
            from_end = std::max(from_end, last - at + 1);
        }
    }

    // Reaching all the way across says nothing about the side from which it came.
    Reach WithoutFull(int size) const { return {from_start == size ? 0 : from_start, from_end == size ? 0 : from_end}; }

    // It came from the side where it is shallower.
    Reach ShallowerOnly() const
    {
        // Depths of 3 and 6 become 3 and 0; equal depths name no side, and both become 0.
        return {from_start < from_end ? from_start : 0, from_end < from_start ? from_end : 0};
    }
};

} // namespace

InterruptRoutine COLLISIONInterrupt;
bool CollisionFound;
InterruptRoutine STCollisionInterrupt;
bool STCollisionFound;

constinit std::array<StaticObject, kMaxSprites + 1> stobjects{};
int sprite_which_collided = -1;
int sprite_hit_st = -1;
int st_which_collided = -1;

void closeallstobjects()
{
    stobjects = {};
    STCollisionFound = false;
    STCollisionInterrupt = nullptr;
    sprite_hit_st = st_which_collided = -1;
}

// The other sprites get no check of their own here, so their masks are updated along with this
// one's.
void ProcessCollisions(SpriteRecord& sprite)
{
    StartCheck();
    if (SpriteCollisions(sprite, true))
        ReportCollision(sprite.Number());
}

void ProcessAllCollisions()
{
    StartCheck();
    for (SpriteRecord* sprite : spritebuff) {
        // Masks are not updated mutually: a bit set in a later sprite's mask would keep that
        // sprite from listing the contact in its own turn.
        if (sprite && sprite->shown && SpriteCollisions(*sprite, false))
            spritebuff[0]->collisions.Add(sprite->Number());
    }
    if (spritebuff[0] && spritebuff[0]->collisions.count > 0)
        ReportCollision(0);
}

// Fills `pixel_collisions` with start and end depths, across then down, first for the whole box
// and then for the image. Returns 2 when background pixels lie within the image's spans, 1 when
// only within the box, and 0 for none.
int TestPixelCollision(SpriteRecord& sprite)
{
    const PixelSpan* rows = getspritebounds(sprite);
    const PixelSpan* columns = rows + sprite.height;
    const Rect area = Rect::OfSize(0, 0, sprite.width, sprite.height);
    Reach box_across, box_down, image_across, image_down;
    ForEachPixelOf(area, [&](int x, int y) {
        if (GetNibble(sprite.background, area.IndexOf(x, y)) == sprite_transparent)
            return;
        box_across.Include(x, 0, area.right);
        box_down.Include(y, 0, area.bottom);
        // Spans describe the stored image, so a flipped sprite is looked up from the other side:
        // mirrored at width 16, x = 3 reads column 12.
        const int column = sprite.orientation & kSpriteMirrored ? area.right - x : x;
        const int row = sprite.orientation & kSpriteUpsideDown ? area.bottom - y : y;
        image_across.Include(column, rows[row].first, rows[row].last);
        image_down.Include(row, columns[column].first, columns[column].last);
    });

    auto result = sprite.pixel_collisions.begin();
    for (const Reach reach : {box_across.WithoutFull(sprite.width), box_down.WithoutFull(sprite.height),
                              image_across.ShallowerOnly(), image_down.ShallowerOnly()}) {
        *result++ = static_cast<int16_t>(reach.from_start);
        *result++ = static_cast<int16_t>(reach.from_end);
    }
    // This uses the unfiltered depths, so a reach that was zeroed in the results still counts as a
    // hit.
    return image_across.from_start > 0 || image_down.from_start > 0 ? 2 : box_across.from_start > 0 ? 1 : 0;
}

} // namespace fw
