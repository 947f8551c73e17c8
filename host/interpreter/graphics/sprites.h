// The 64 sprites. There is no sprite plane: showing one draws it into the drawing target after the pixels under it
// have been put aside, and hiding it puts them back.
#pragma once

#include "host/devices/models/display/display.h"
#include "host/interpreter/core/run/hooks.h"

namespace host {

inline constexpr int kSpriteCount = 64;

// Beside the two mirror bits, in the options of SPRITE SHOW.
inline constexpr int64_t kSpriteOpaque = 4;

struct SpriteRecord {
    Picture pixels; // program colours; the sprite is empty while this does not exist
    bool shown = false;

    // As of the last SHOW.
    int64_t x = 0;
    int64_t y = 0;
    int64_t layer = 0;
    int64_t options = 0;
    int64_t show_number = 0;
    uint64_t collisions = 0; // bit n - 1 for sprite n
    int edges = 0;           // 1 left, 2 top, 4 right, 8 bottom

    SurfaceHandle target;
    Picture background;
    Area background_place;

    std::optional<std::pair<int64_t, int64_t>> next; // waits for SPRITE MOVE

    Area Place() const { return {x, y, pixels.Width(), pixels.Height()}; }
};

// By number.
inline std::array<SpriteRecord, kSpriteCount + 1> g_SpriteTable;

struct SpriteSettings {
    int64_t see_through = 0;
    int64_t show_counter = 0;
    std::vector<int> hidden; // by HIDE ALL, oldest first
    InterruptFlag interrupt;
    int last_colliding = 0;
};

inline SpriteSettings g_SpriteSettings;

// Gives the sprite new pixels, or none. One that was shown stays on the picture and is forgotten.
void LoadSpriteFromImage(int number, Picture pixels);
void FreeSprite(int number);

void DrawSpritePixels(const SpriteRecord& sprite, int64_t x, int64_t y, Mirror mirror, bool opaque);
void ShowSprite(int number, int64_t x, int64_t y, int64_t layer, int64_t options);
void HideSprite(int number);

// Hides newest first, which keeps overlapping sprites whole, and gives the order in which to show them again.
std::vector<int> HideShownSprites();
void ShowSpritesAgain(const std::vector<int>& numbers);

// "[#]n"; the result is 1 after an error.
int ScanSpriteNumber();

// The forms of SPRITE that give sprites their pixels.
void SpriteRead();
void SpriteLoadArray();
void SpriteLoadBmp();
void SpriteLoadPng();
void SpriteLoadFile();

} // namespace host
