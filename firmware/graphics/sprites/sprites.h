// Sprites: 4-bit images that are shown on a memory surface and taken off again, each keeping the pixels that it covers.
#pragma once

#include "firmware/graphics/statements/form_arguments.h"

#include <array>
#include <cstdint>
#include <span>

namespace fw {

inline constexpr int kMaxSprites = kHighestBufferNumber;
inline constexpr int kSpriteLayers = 5;
inline constexpr int kNotPlaced = 10000; // a coordinate

enum SpriteOrientation : uint8_t { kSpriteMirrored = 1, kSpriteUpsideDown = 2, kSpriteOpaque = 4 };

// What the last check found: sprite numbers, `kEdgeEntry` plus an edge, `kStaticEntry` plus an object's number.
struct CollisionList {
    static constexpr int kEdgeEntry = 0xF0;
    static constexpr int kStaticEntry = 0x80;

    int count = 0;
    std::array<uint8_t, 3> entries{};

    // False when it is full.
    bool Add(int entry);
};

// The first and last pixel of a row or column of an image that is not transparent.
struct PixelSpan {
    int16_t first;
    int16_t last;
};

struct SpriteRecord {
    // Both run on from row to row without padding. A copy shares the image and the spans of its original.
    uint8_t* image = nullptr; // null in a record that has been closed
    uint8_t* background = nullptr;
    PixelSpan* spans = nullptr; // the rows', then the columns'; made when first needed
    SpriteRecord* original = nullptr;
    int copy_count = 0;
    int width = 0;
    int height = 0;

    Point position = {kNotPlaced, kNotPlaced};
    Point next = {kNotPlaced, kNotPlaced};
    int layer = -1;
    uint8_t orientation = 0;
    bool shown = false; // its pixels are on the surface

    uint64_t collision_mask = 0; // bit n - 1 while sprite n touches it
    uint8_t edges = 0;           // of the surface, that it has passed
    CollisionList collisions;
    std::array<int16_t, 8> pixel_collisions{};

    int Number() const;
    Rect Area() const { return Rect::OfSize(position.x, position.y, width, height); }
    Point Centre() const { return {position.x + width / 2, position.y + height / 2}; }
};

// By number; null for a number that has not been used. Record 0 exists with any other, and holds only the result of
// checking all sprites at once.
extern std::array<SpriteRecord*, kMaxSprites + 1> spritebuff;

// SPRITE HIDE ALL is in force: the stack stands, but its sprites are off the surface.
extern bool hideall;

// --- Making and closing

bool HasSpriteImage(int number);

// Temporary memory for an image and its background, which `initSpriteBuff` then takes over.
uint8_t* NewSpriteBlock(int width, int height);
SpriteRecord& initSpriteBuff(int number, int width, int height, uint8_t* block);

// The sprite, new if it has no image yet; raises an error unless its image may be overwritten at this size.
SpriteRecord& SpriteToFill(int number, int width, int height);

void CopySprite(SpriteRecord& original, int number);
void CloseSprite(SpriteRecord& sprite);
void ForgetSprites();

// --- The stack of shown sprites, from the bottom. Those of layer 0 come first; the other layers share one order.

std::span<SpriteRecord* const> SpriteStack();

// Draws the image alone.
void StampSprite(const SpriteRecord& sprite, Point place, int orientation);

// These two take no care of the sprites that overlap it. A sprite that is shown goes on top of its part of the stack.
void ShowSprite(SpriteRecord& sprite, Point place, int layer);
void HideSprite(SpriteRecord& sprite);

// These take the sprites above it off and put them back.
void showsafe(SpriteRecord& sprite, Point place);
void hidesafe(SpriteRecord& sprite);

// `replacement` takes the place, the layer and the background of `shown`.
void SwapSprites(SpriteRecord& shown, SpriteRecord& replacement);

// Takes all sprites off the surface, and puts them back: at their next positions from layer `lowest_moving` up.
void LiftAllSprites();
void LayAllSprites(int lowest_moving);

// --- The forms of SPRITE that have files of their own, each with the text behind its keyword

void loadsprite(Text text);
void loadarray(Text text);
void LoadSpriteFromBmp(Text text);
void LoadSpriteFromPng(Text text);
void ScrollUnderSprites(Text text);

// Raises "Sprites are hidden".
void CheckSpritesNotHidden();

} // namespace fw
