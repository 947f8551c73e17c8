/*
 * Draws sprites straight into the current drawing target and takes them off again by putting back
 * the pixels saved beforehand. A showing first undoes the sprite's previous one, then saves the
 * background, draws, and looks for collisions. Saved backgrounds may contain older sprites, so
 * several have to be hidden newest first and shown again oldest first. The sprite table and the
 * settings hold all the state, and both are reset through a run hook.
 */
#include "host/interpreter/graphics/sprites.h"

#include "host/devices/models/display/colour_modes.h"

namespace host {
namespace {

void SaveSpriteBackground(SpriteRecord& sprite)
{
    const Picture& picture = DrawingPicture();
    // The target is remembered with the pixels, because the program may be drawing elsewhere by
    // the time the sprite is hidden.
    sprite.target = SurfaceHandle(g_DisplayState.DrawTarget);
    // A sprite 16 wide at x = -4 saves just the 12 columns from x = 0.
    sprite.background_place = sprite.Place().Within(picture.Bounds());
    sprite.background = picture.Copy(sprite.background_place);
}

// Layer 0 touches every layer.
bool Collide(const SpriteRecord& a, const SpriteRecord& b)
{
    return (a.layer == 0 || b.layer == 0 || a.layer == b.layer) && a.Place().Overlaps(b.Place());
}

void DetectSpriteCollisions(int number)
{
    SpriteRecord& sprite = g_SpriteTable[number];
    // Only the sprite just shown gets a new mask; the others keep theirs from their own last
    // showing. When several are shown again in turn, each sees just those already back.
    sprite.collisions = 0;
    for (int other = 1; other <= kSpriteCount; ++other) {
        if (other != number && g_SpriteTable[other].shown && Collide(sprite, g_SpriteTable[other]))
            sprite.collisions |= uint64_t{1} << (other - 1);
    }
    const Area place = sprite.Place();
    sprite.edges = (place.x < 0) | (place.y < 0) << 1 | (place.Right() > g_DisplayState.Width) << 2 |
                   (place.Bottom() > g_DisplayState.Height) << 3;

    if ((sprite.collisions || sprite.edges) && !g_SpriteSettings.interrupt.routine.empty()) {
        g_SpriteSettings.interrupt.pending = true;
        g_SpriteSettings.last_colliding = number;
    }
}

void ResetAllSprites()
{
    g_SpriteTable.fill({});
    g_SpriteSettings = {};
}

const RunReset kReset{ResetAllSprites};
const InterruptSource kInterrupt{InterruptPriority::SpriteCollision, g_SpriteSettings.interrupt};

} // namespace

void LoadSpriteFromImage(int number, Picture pixels)
{
    SpriteRecord& sprite = g_SpriteTable[number];
    sprite.pixels = std::move(pixels);
    // Position, layer and options survive new pixels, but the old showing can no longer be undone.
    // Callers that want it gone call HideSprite first.
    sprite.background = {};
    sprite.shown = false;
    sprite.next.reset();
}

void FreeSprite(int number)
{
    LoadSpriteFromImage(number, {});
}

void DrawSpritePixels(const SpriteRecord& sprite, int64_t x, int64_t y, Mirror mirror, bool opaque)
{
    // The key is compared with the sprite's own colours, before their conversion to screen
    // colours.
    const auto key = static_cast<Pixel>(g_SpriteSettings.see_through);
    DrawingPicture().Compose(sprite.pixels, x, y, mirror, [&](Pixel& target, Pixel colour) {
        if (opaque || colour != key)
            target = ColourToScreenRgb(colour);
    });
}

void ShowSprite(int number, int64_t x, int64_t y, int64_t layer, int64_t options)
{
    HideSprite(number);
    SpriteRecord& sprite = g_SpriteTable[number];
    sprite.x = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
    sprite.y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
    sprite.layer = layer;
    sprite.options = options;
    SaveSpriteBackground(sprite);
    DrawSpritePixels(sprite, sprite.x, sprite.y, Mirror::FromBits(options), options & kSpriteOpaque);
    sprite.show_number = ++g_SpriteSettings.show_counter;
    sprite.shown = true;
    DetectSpriteCollisions(number);
}

void HideSprite(int number)
{
    SpriteRecord& sprite = g_SpriteTable[number];
    if (!sprite.shown)
        return;
    // If the picture it was drawn on is gone, there is nothing to put back and the sprite is just
    // marked as hidden.
    if (Picture* picture = sprite.target.Get())
        picture->Draw(sprite.background, sprite.background_place.x, sprite.background_place.y);
    sprite.shown = false;
    g_DisplayState.RefreshNeeded = true;
}

std::vector<int> HideShownSprites()
{
    std::vector<int> numbers;
    for (int number = 1; number <= kSpriteCount; ++number) {
        if (g_SpriteTable[number].shown)
            numbers.push_back(number);
    }
    // Sprites shown in the order 5, 2, 9 are hidden as 9, 2, 5 and returned as 5, 2, 9.
    std::ranges::sort(numbers, {}, [](int number) { return g_SpriteTable[number].show_number; });
    std::for_each(numbers.rbegin(), numbers.rend(), HideSprite);
    return numbers;
}

void ShowSpritesAgain(const std::vector<int>& numbers)
{
    for (const int number : numbers) {
        if (const SpriteRecord& sprite = g_SpriteTable[number]; sprite.pixels.Exists())
            ShowSprite(number, sprite.x, sprite.y, sprite.layer, sprite.options);
    }
}

} // namespace host
