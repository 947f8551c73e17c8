/*
 * Keeps a fixed table of sprite records and a stack of those placed on the surface, and draws,
 * lifts, moves and frees them. Showing a sprite saves the pixels beneath it and then stamps its
 * image; lifting it writes the saved pixels back. A sprite may have saved parts of the sprites
 * below it, so overlapping ones must be lifted from the top down and laid from the bottom up.
 * Lifting alone keeps the position and the place in the stack, which lets the same sprites be laid
 * again.
 */
#include "firmware/graphics/sprites/sprites.h"

#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/scratch.h"

#include <cstring>
#include <utility>

namespace fw {
namespace {

constexpr int kSkipTransparent = 0; // for `DrawBufferFast`

constinit std::array<SpriteRecord, kMaxSprites + 1> records;
// From the bottom up. A sprite is taken out before it is added again, so it appears at most once
// and the stack cannot outgrow the numbers from 1.
constinit std::array<SpriteRecord*, kMaxSprites> stack{};
size_t stack_height;

// Pixels are packed across rows without padding: in an image of 5 by 3, row 1 starts at nibble 5,
// in the middle of a byte.
size_t ImageBytes(int width, int height)
{
    return NibbleBytes(static_cast<size_t>(width) * height);
}

SpriteRecord& allocSpriteBuff(int number)
{
    // Makes number 0 available to queries as soon as there is any sprite.
    spritebuff[0] = &records[0];
    spritebuff[number] = &records[number];
    return records[number];
}

// Gives the height of the stack for a sprite that is not in it.
size_t PlaceInStack(const SpriteRecord& sprite)
{
    return std::ranges::find(SpriteStack(), &sprite) - SpriteStack().begin();
}

void AddToStack(SpriteRecord& sprite)
{
    size_t place = stack_height++;
    // Keeps layer 0 below all others: adding a 0 to layers 0, 2, 1 gives 0, 0, 2, 1. Any other
    // layer goes on top, whatever its number.
    for (; place > 0 && sprite.layer == 0 && stack[place - 1]->layer != 0; --place)
        stack[place] = stack[place - 1];
    stack[place] = &sprite;
}

void RemoveFromStack(const SpriteRecord& sprite)
{
    stack_height = std::remove(stack.begin(), stack.begin() + stack_height, &sprite) - stack.begin();
}

// Also drops a position still waiting from SPRITE NEXT. The collision list and the orientation
// stay.
void Unplace(SpriteRecord& sprite)
{
    sprite.position = sprite.next = {kNotPlaced, kNotPlaced};
    sprite.layer = -1;
    sprite.shown = false;
    sprite.collision_mask = 0;
    sprite.edges = 0;
}

void DrawPacked(const Rect& area, int transparent, const uint8_t* pixels)
{
    DrawBufferFast(area.left, area.top, area.right, area.bottom, transparent, pixels);
}

// The position must still be the one at which the background was saved.
void blithide(SpriteRecord& sprite)
{
    DrawPacked(sprite.Area(), kOpaque, sprite.background);
    sprite.shown = false;
}

void BlitShowBuffer(SpriteRecord& sprite)
{
    const Rect area = sprite.Area();
    // Must come before the stamp, or the sprite would save its own pixels as background.
    ReadBufferFast(area.left, area.top, area.right, area.bottom, sprite.background);
    StampSprite(sprite, sprite.position, sprite.orientation);
    sprite.shown = true;
}

// Includes the sprite at `place`. None of them may be lifted already, as `shown` is not tested.
void LiftDownTo(size_t place)
{
    for (size_t i = stack_height; i > place; --i)
        blithide(*stack[i - 1]);
}

void LayUpFrom(size_t place)
{
    for (size_t i = place; i < stack_height; ++i)
        BlitShowBuffer(*stack[i]);
}

// Each coordinate is taken once, and on its own.
void TakeNextCoordinate(int& coordinate, int& next)
{
    if (next != kNotPlaced)
        coordinate = std::exchange(next, kNotPlaced);
}

void FreeSpriteMemory(const SpriteRecord& sprite)
{
    // The image and background of an original are one block, freed through `image`. A copy owns
    // only its background.
    FreeMemory(sprite.original ? sprite.background : sprite.image);
    FreeMemory(sprite.spans);
}

} // namespace

constinit std::array<SpriteRecord*, kMaxSprites + 1> spritebuff{};
bool hideall;

// A full list drops the entry and returns false.
bool CollisionList::Add(int entry)
{
    if (count == std::ssize(entries))
        return false;
    entries[count++] = static_cast<uint8_t>(entry);
    return true;
}

int SpriteRecord::Number() const
{
    // Works only on a record within the table, not on a copy of one.
    return static_cast<int>(this - records.data());
}

bool HasSpriteImage(int number)
{
    return records[number].image != nullptr;
}

uint8_t* NewSpriteBlock(int width, int height)
{
    // Room for the image and then the background: 16 by 16 pixels take 128 bytes each, 256 in all.
    // The block stays temporary until initSpriteBuff keeps it, so a load that fails before then
    // leaves no sprite.
    return TakeScratch<uint8_t>(2 * ImageBytes(width, height)).data();
}

SpriteRecord& initSpriteBuff(int number, int width, int height, uint8_t* block)
{
    KeepTempMemory(block);
    SpriteRecord& sprite = allocSpriteBuff(number);
    sprite.image = block;
    sprite.background = block + ImageBytes(width, height);
    sprite.width = width;
    sprite.height = height;
    return sprite;
}

SpriteRecord& SpriteToFill(int number, int width, int height)
{
    SpriteRecord& sprite = records[number];
    if (!sprite.image)
        return initSpriteBuff(number, width, height, NewSpriteBlock(width, height));
    // Writing to a shared image would change the original and all its copies.
    if (sprite.original)
        error("Can't read into a copy");
    if (sprite.copy_count > 0)
        error("Copies exist");
    if (sprite.width != width || sprite.height != height)
        error("Existing buffer is incorrect size");
    return sprite;
}

void CopySprite(SpriteRecord& original, int number)
{
    // Allocated before any record changes, so a failure here leaves no half-made copy.
    auto* background = GetArray<uint8_t>(static_cast<int64_t>(ImageBytes(original.width, original.height)));
    SpriteRecord& copy = allocSpriteBuff(number);
    copy.image = original.image;
    copy.background = background;
    copy.original = &original;
    copy.width = original.width;
    copy.height = original.height;
    ++original.copy_count;
    original.collision_mask = 0;
}

void CloseSprite(SpriteRecord& sprite)
{
    // Lifting needs the background and the position, so it comes before they are freed and
    // cleared.
    if (sprite.shown)
        blithide(sprite);
    RemoveFromStack(sprite);
    if (sprite.original)
        --sprite.original->copy_count;
    FreeSpriteMemory(sprite);
    sprite = {};
}

void closeallsprites()
{
    std::ranges::for_each(records, FreeSpriteMemory);
    ForgetSprites();
}

// Frees nothing, so memory that the records still own must be released first, as closeallsprites
// does.
void ForgetSprites()
{
    records.fill({});
    spritebuff = {};
    stack_height = 0;
    hideall = false;
}

std::span<SpriteRecord* const> SpriteStack()
{
    return std::span(stack).first(stack_height);
}

void StampSprite(const SpriteRecord& sprite, Point place, int orientation)
{
    const Rect area = Rect::OfSize(place.x, place.y, sprite.width, sprite.height);
    const int transparent = orientation & kSpriteOpaque ? kOpaque : kSkipTransparent;
    if (!(orientation & (kSpriteMirrored | kSpriteUpsideDown)))
        return DrawPacked(area, transparent, sprite.image);

    const std::span<uint8_t> turned = TakeScratch<uint8_t>(ImageBytes(sprite.width, sprite.height));
    ForEachPixelOf(area, [&](int x, int y) {
        // With left 10 and right 13, the pixel at x 10 comes from 23 - 10 = 13.
        const int source_x = orientation & kSpriteMirrored ? area.left + area.right - x : x;
        const int source_y = orientation & kSpriteUpsideDown ? area.top + area.bottom - y : y;
        SetNibble(turned.data(), area.IndexOf(x, y), GetNibble(sprite.image, area.IndexOf(source_x, source_y)));
    });
    DrawPacked(area, transparent, turned.data());
    ReleaseScratch(turned);
}

void ShowSprite(SpriteRecord& sprite, Point place, int layer)
{
    if (sprite.shown)
        blithide(sprite);
    // Taken out and added again below, so a sprite shown anew goes to the top of its part of the
    // stack.
    RemoveFromStack(sprite);
    sprite.position = place;
    sprite.layer = layer;
    BlitShowBuffer(sprite);
    AddToStack(sprite);
}

void HideSprite(SpriteRecord& sprite)
{
    blithide(sprite);
    RemoveFromStack(sprite);
    Unplace(sprite);
}

void showsafe(SpriteRecord& sprite, Point place)
{
    // In a stack A, B, C, D, moving B lifts D, C and B, then lays B, C and D. A is not touched.
    LiftDownTo(PlaceInStack(sprite));
    sprite.position = place;
    LayUpFrom(PlaceInStack(sprite));
}

void hidesafe(SpriteRecord& sprite)
{
    const size_t place = PlaceInStack(sprite);
    LiftDownTo(place + 1);
    HideSprite(sprite);
    // The sprite has left the stack, so the one that was above it is now at `place`.
    LayUpFrom(place);
}

void SwapSprites(SpriteRecord& shown, SpriteRecord& replacement)
{
    // The surface beneath is already saved, so the replacement inherits it instead of reading it
    // again.
    std::memcpy(replacement.background, shown.background, ImageBytes(shown.width, shown.height));
    blithide(shown);
    RemoveFromStack(replacement);
    stack[PlaceInStack(shown)] = &replacement;
    replacement.position = shown.position;
    replacement.layer = shown.layer;
    replacement.collision_mask = shown.collision_mask;
    replacement.shown = true;
    Unplace(shown);
    StampSprite(replacement, replacement.position, replacement.orientation);
}

void LiftAllSprites()
{
    LiftDownTo(0);
}

void LayAllSprites(int lowest_moving)
{
    // Called with all sprites lifted. Every position is settled before the first is drawn, and
    // sprites below `lowest_moving` keep their waiting position for later.
    for (SpriteRecord* sprite : SpriteStack()) {
        if (sprite->layer >= lowest_moving) {
            TakeNextCoordinate(sprite->position.x, sprite->next.x);
            TakeNextCoordinate(sprite->position.y, sprite->next.y);
        }
    }
    LayUpFrom(0);
}

void CheckSpritesNotHidden()
{
    if (hideall)
        error("Sprites are hidden");
}

} // namespace fw
