// SPRITE.
#include "firmware/editions/edition.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/sprites/collisions.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

// An orientation is a set of flags, which StampSprite tests for mirrored, upside down and opaque.
constexpr int kHighestOrientation = 7;
constexpr int kRefusedHeight = 9999; // marks a saved triangle among the BLIT buffers

// A closed sprite passes, because its entry in `spritebuff` stays and points to a cleared record.
// Use GetSprite where an image is needed.
SpriteRecord& GetRecord(Text argument)
{
    SpriteRecord* sprite = spritebuff[GetBufferNumber(argument)];
    if (!sprite)
        error("Buffer not in use");
    return *sprite;
}

SpriteRecord& GetSprite(Text argument)
{
    SpriteRecord& sprite = GetRecord(argument);
    if (!sprite.image)
        error("Buffer not in use");
    return sprite;
}

// A saved triangle has an image, so GetSprite accepts it and it can be closed, but it must not be
// drawn as a rectangle of pixels.
SpriteRecord& GetSpriteToDraw(Text argument)
{
    SpriteRecord& sprite = GetSprite(argument);
    if (sprite.height == kRefusedHeight)
        StandardError(Err::InvalidBuffer);
    return sprite;
}

SpriteRecord& GetShownSprite(Text text)
{
    SpriteRecord& sprite = GetSprite(FormArguments(text, 1)[0]);
    if (!sprite.shown)
        error("Not Showing");
    return sprite;
}

// Arguments 1 and 2: a position that leaves a pixel on the surface, or that is `slack` further right and down.
Point GetPosition(const FormArguments& args, const SpriteRecord& sprite, int slack = 0)
{
    // For a sprite 16 wide on a surface of 320, x runs from -15, where its last column shows, to
    // 319, where its first does. A slack of 1 also admits 320, where nothing shows.
    return {args.Ranged(1, 1 - sprite.width, HRes - 1 + slack), args.Ranged(2, 1 - sprite.height, VRes - 1 + slack)};
}

// [#]n, x, y, layer [, orientation]
struct Showing {
    // The order of the members matters: they are initialised as declared, and `place` reads the
    // size from `sprite`.
    SpriteRecord& sprite;
    Point place;
    int layer;

    explicit Showing(const FormArguments& args)
        : sprite(GetSpriteToDraw(args[0])), place(GetPosition(args, sprite)),
          layer(args.Ranged(3, 0, kSpriteLayers - 1))
    {
        // Set last, when the other arguments have passed. The sprite may still be on the surface,
        // which does no harm, since lifting it depends on its position and size and not on its
        // orientation.
        sprite.orientation = static_cast<uint8_t>(args.Ranged(4, 0, kHighestOrientation, 0));
    }
};

// SPRITE SHOW [#]n, x, y, layer [, orientation]
void Show(Text text)
{
    const FormArguments args(text, 4, 5);
    CheckSpritesNotHidden();
    const auto [sprite, place, layer] = Showing(args);
    // Puts back and saves only this sprite's own rectangle. Sprites that overlap it are not
    // redrawn; ShowSafe does that.
    ShowSprite(sprite, place, layer);
    ProcessCollisions(sprite);
}

// SPRITE SHOW SAFE [#]n, x, y, layer [, orientation [, on top]]
void ShowSafe(Text text)
{
    const FormArguments args(text, 4, 6);
    CheckSpritesNotHidden();
    const auto [sprite, place, layer] = Showing(args);
    const bool goes_on_top = args.Ranged(5, 0, 1, 0) != 0;
    // Layer 0 occupies the bottom of the stack, so a sprite that enters or leaves it needs a new
    // place there, as does one that goes on top. hidesafe clears `shown`, which leads to
    // ShowSprite below. A change from layer 2 to 3 keeps the place.
    if (sprite.shown && (goes_on_top || (layer == 0) != (sprite.layer == 0)))
        hidesafe(sprite);
    if (sprite.shown) {
        sprite.layer = layer;
        showsafe(sprite, place);
    } else {
        ShowSprite(sprite, place, layer);
    }
    ProcessCollisions(sprite);
}

// SPRITE HIDE [#]n
void Hide(Text text)
{
    // Needs no check for hidden sprites: after SPRITE HIDE ALL none is shown, and GetShownSprite
    // refuses.
    HideSprite(GetShownSprite(text));
}

// SPRITE HIDE SAFE [#]n
void HideSafe(Text text)
{
    CheckSpritesNotHidden();
    hidesafe(GetShownSprite(text));
}

// SPRITE HIDE ALL
void HideAll(Text)
{
    // A second lift would write the saved backgrounds over whatever has been drawn since the
    // first.
    CheckSpritesNotHidden();
    LiftAllSprites();
    hideall = true;
}

// SPRITE RESTORE
void Restore(Text)
{
    if (!hideall)
        error("Sprites are not hidden");
    // Sprites above layer 0 take up positions set by SPRITE NEXT while they were hidden; layer 0
    // returns to where it was.
    LayAllSprites(1);
    hideall = false;
    ProcessAllCollisions();
}

// SPRITE NEXT [#]n, x, y
void Next(Text text)
{
    const FormArguments args(text, 3);
    SpriteRecord& sprite = GetRecord(args[0]);
    // Only noted here, and drawn when LayAllSprites next takes it up. Hiding the sprite drops it.
    sprite.next = GetPosition(args, sprite);
}

// SPRITE MOVE
void Move(Text)
{
    CheckSpritesNotHidden();
    // Everything is lifted at the old positions before any of them changes, as each background
    // belongs where it was saved.
    LiftAllSprites();
    LayAllSprites(0);
    ProcessAllCollisions();
}

// SPRITE SWAP [#]shown, [#]replacement [, orientation]
void Swap(Text text)
{
    const FormArguments args(text, 2, 3);
    CheckSpritesNotHidden();
    SpriteRecord* shown = spritebuff[GetBufferNumber(args[0])];
    SpriteRecord* replacement = spritebuff[GetBufferNumber(args[1])];
    const int orientation = args.Ranged(2, 0, kHighestOrientation, 0);
    if (!shown || !shown->shown)
        error("Original buffer not displayed");
    if (!replacement)
        error("New buffer not defined");
    if (replacement->shown)
        error("New buffer already displayed");
    // The replacement takes over the saved background of the shown sprite, which fits only a block
    // of the same size.
    if (shown->width != replacement->width || shown->height != replacement->height)
        error("Size mismatch");
    replacement->orientation = static_cast<uint8_t>(orientation);
    SwapSprites(*shown, *replacement);
}

// SPRITE READ [#]n, x, y, width, height
void Read(Text text)
{
    const FormArguments args(text, 5);
    const int number = GetBufferNumber(args[0]);
    const Rect area = args.AreaAt(1);
    if (area.IsEmpty())
        return;
    if (const int side = std::max(area.Width(), area.Height()); side > INT16_MAX)
        StandardError(Err::OutOfRange, side, 1, INT16_MAX);
    // SpriteToFill runs first, as an argument, so a copy or an image of another size is refused
    // before any pixel is read.
    ReadBufferFast(area.left, area.top, area.right, area.bottom,
                   SpriteToFill(number, area.Width(), area.Height()).image);
}

// SPRITE WRITE [#]n, x, y [, mode]; in the mode, 4 means that the transparent colour is left out
void Write(Text text)
{
    const FormArguments args(text, 3, 4);
    const SpriteRecord& sprite = GetSpriteToDraw(args[0]);
    const Point place = GetPosition(args, sprite, 1);
    // The flag has the opposite sense in StampSprite, hence the exclusive or. Mode 4, the default,
    // becomes 0 and leaves the transparent colour out; mode 0 becomes 4 and draws every pixel;
    // mode 1 becomes 5.
    StampSprite(sprite, place, args.Ranged(3, 0, kHighestOrientation, kSpriteOpaque) ^ kSpriteOpaque);
}

// SPRITE COPY [#]n, [#]first, count
void Copy(Text text)
{
    const FormArguments args(text, 3);
    SpriteRecord& original = GetSprite(args[0]);
    const int first = GetBufferNumber(args[1]);
    // The last number may be kMaxSprites itself: if that were 64, first 60 would allow up to 5
    // copies, 60 to 64.
    const int end = first + args.Ranged(2, 1, kMaxSprites + 1 - first);
    // All numbers are checked before the first copy is made, so a refusal leaves nothing half
    // done. The original's own number is refused too, since it has an image.
    for (int number = first; number < end; ++number) {
        if (HasSpriteImage(number))
            error("Buffer already in use %", number);
        if (original.original)
            error("Can't copy a copy");
    }
    for (int number = first; number < end; ++number)
        CopySprite(original, number);
}

// SPRITE CLOSE [#]n
void Close(Text text)
{
    const FormArguments args(text, 1);
    CheckSpritesNotHidden();
    SpriteRecord& sprite = GetSprite(args[0]);
    // Copies draw from the image of their original, which closing would free.
    if (sprite.copy_count > 0)
        error("Copies still open");
    CloseSprite(sprite);
}

// SPRITE CLOSE ALL
void CloseAll(Text)
{
    // Allowed while the sprites are hidden, and ends that state.
    closeallsprites();
    closeallstobjects();
}

// SPRITE STATIC [#]n, x, y, width, height | [#]n, OFF
void DefineStatic(Text text)
{
    const FormArguments args(text, 2, 5);
    StaticObject& object = stobjects[GetBufferNumber(args[0])];
    if (args.size() == 2 && args.Is(1, "OFF")) {
        object = {};
        return;
    }
    if (args.size() != 5)
        SyntaxError();
    // The arguments are all checked before the assignment, so a refused one leaves the old object
    // as it was. The position may lie off the surface.
    object = {args.Ranged(1, INT16_MIN, INT16_MAX), args.Ranged(2, INT16_MIN, INT16_MAX), args.Ranged(3, 1, INT16_MAX),
              args.Ranged(4, 1, INT16_MAX), true};
}

// A collision that has just been found is delivered at once.
template <InterruptRoutine& kRoutine>
void AttachInterrupt(Text text)
{
    kRoutine = GetIntAddress(FormArguments(text, 1)[0]);
    IntSignal();
}

template <InterruptRoutine& kRoutine>
void DetachInterrupt(Text)
{
    kRoutine = nullptr;
}

// SPRITE SET TRANSPARENT value
void SetTransparent(Text text)
{
    // One nibble, like each pixel of an image.
    sprite_transparent = static_cast<uint8_t>(getint(text, 0, 15));
}

} // namespace

void cmd_sprite()
{
    // A form of two words stands before the single word that begins it, as HIDE ALL and HIDE SAFE
    // do before HIDE; keep this when adding one. LOADPNG has no handler outside the RP2350
    // editions.
    static constexpr Subcommand kForms[] = {
        {"SHOW SAFE", ShowSafe},
        {"SHOW", Show},
        {"HIDE ALL", HideAll},
        {"RESTORE", Restore},
        {"HIDE SAFE", HideSafe},
        {"HIDE", Hide},
        {"SWAP", Swap},
        {"READ", Read},
        {"COPY", Copy},
        {"LOADARRAY", loadarray},
        {"LOAD", loadsprite},
        {"STATIC CLEAR", [](Text) { closeallstobjects(); }},
        {"STATIC", DefineStatic},
        {"STINTERRUPT", AttachInterrupt<STCollisionInterrupt>},
        {"NOSTINTERRUPT", DetachInterrupt<STCollisionInterrupt>},
        {"INTERRUPT", AttachInterrupt<COLLISIONInterrupt>},
        {"NOINTERRUPT", DetachInterrupt<COLLISIONInterrupt>},
        {"CLOSE ALL", CloseAll},
        {"CLOSE", Close},
        {"NEXT", Next},
        {"WRITE", Write},
        {"LOADPNG", kEdition.is_rp2350 ? LoadSpriteFromPng : nullptr},
        {"LOADBMP", LoadSpriteFromBmp},
        {"MOVE", Move},
        {"SCROLL", ScrollUnderSprites},
        {"SET TRANSPARENT", SetTransparent},
    };
    // These checks come before the dispatch and so hold for every form, even one that draws
    // nothing.
    if (kEdition.has_panels && !WriteBuf)
        error("Not available on physical display");
    CheckDisplay();
    if (DISPLAY_TYPE == kMode4 || DISPLAY_TYPE == kMode5)
        error("Not available for this display mode");
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
