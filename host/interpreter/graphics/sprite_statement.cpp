// The SPRITE statement and function. The forms that load pixels are in sprite_loading.cpp.

#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/sprites.h"
#include "host/interpreter/graphics/statements.h"

#include <bit>
#include <numbers>
#include <utility>

namespace host {
namespace {

bool IsSpriteNumber(int64_t number)
{
    return number >= 1 && number <= kSpriteCount;
}

bool RequirePixels(int number, std::string_view advice = " (SPRITE READ / LOAD it first)")
{
    if (!g_SpriteTable[number].pixels.Exists())
        SetInterpreterError("SPRITE " + std::to_string(number) + " is empty" + std::string(advice));
    return !ErrorPending();
}

int ScanSecondSpriteNumber()
{
    AcceptText(",");
    return ScanSpriteNumber();
}

// WRITE [#]n, x, y [, options]. Here, unlike in SHOW, the third bit asks for see-through pixels.
void SpriteWrite()
{
    const int number = ScanSpriteNumber();
    // Without options, 4 makes WRITE skip the see-through colour, while options 0 draws every
    // pixel. DrawSpritePixels gets the bit turned round.
    int64_t x, y, options = kSpriteOpaque;
    // RequirePixels comes last in the chain. A bad number reads as sprite 1 with an error pending,
    // and its ErrorPending test then keeps sprite 1 from being drawn.
    if (ScanCoordinates({&x, &y}) && ScanOptionalCoordinates({&options}) && ExpectStatementEnd() &&
        RequirePixels(number))
        DrawSpritePixels(g_SpriteTable[number], x, y, Mirror::FromBits(options), !(options & kSpriteOpaque));
}

// SHOW [SAFE] [#]n, x, y, layer [, options [, ignored]]
void SpriteShow()
{
    AcceptKeyword("SAFE");
    const int number = ScanSpriteNumber();
    int64_t x, y, layer, options = 0, ignored = 0;
    if (ScanCoordinates({&x, &y}) && ScanCoordinates({&layer}, "Use SPRITE SHOW [#]n, x, y, layer [, options]") &&
        ScanOptionalCoordinates({&options, &ignored}) && ExpectStatementEnd() && RequirePixels(number))
        ShowSprite(number, x, y, layer, options);
}

// HIDE ALL
void SpriteHideAll()
{
    if (ExpectStatementEnd())
        g_SpriteSettings.hidden = HideShownSprites();
}

// HIDE [SAFE] [#]n
void SpriteHide()
{
    AcceptKeyword("SAFE");
    if (const int number = ScanSpriteNumber(); ExpectStatementEnd())
        HideSprite(number);
}

// RESTORE
void SpriteRestore()
{
    // The list is emptied as it is taken, so a second RESTORE in a row shows nothing.
    // ShowSpritesAgain passes over sprites that were closed since HIDE ALL.
    if (ExpectStatementEnd())
        ShowSpritesAgain(std::exchange(g_SpriteSettings.hidden, {}));
}

// CLOSE ALL leaves the sprites' pixels where they are.
void SpriteCloseAll()
{
    for (int number = 1; number <= kSpriteCount && ExpectStatementEnd(); ++number)
        FreeSprite(number);
}

// CLOSE [#]n
void SpriteClose()
{
    const int number = ScanSpriteNumber();
    if (!ExpectStatementEnd())
        return;
    // HideSprite has to come first, because FreeSprite throws away the saved background and the
    // shown flag that it works from.
    HideSprite(number);
    FreeSprite(number);
}

// COPY [#]n, [#]first, count
void SpriteCopy()
{
    const int source = ScanSpriteNumber();
    const int first = ScanSecondSpriteNumber();
    int64_t count;
    // First 60 with count 5 ends at 64 and passes; count 6 ends at 65 and fails. A count of zero
    // or less copies nothing, and the max keeps a negative number out of CheckAllocation.
    if (!ScanCoordinates({&count}) || !ExpectStatementEnd() || !RequirePixels(source, "") ||
        !Require(first + count - 1 <= kSpriteCount, "SPRITE COPY: past sprite 64") ||
        !CheckAllocation(std::max<int64_t>(count, 0), g_SpriteTable[source].pixels.Pixels().size_bytes()))
        return;
    for (int number = first; number < first + count; ++number) {
        // The source may lie inside the range. Loading it onto itself would clear its shown flag
        // and its waiting move.
        if (number != source)
            LoadSpriteFromImage(number, g_SpriteTable[source].pixels);
    }
}

// NEXT [#]n, x, y
void SpriteNext()
{
    const int number = ScanSpriteNumber();
    if (int64_t x, y; ScanCoordinates({&x, &y}) && ExpectStatementEnd())
        g_SpriteTable[number].next = {x, y};
}

// MOVE
void SpriteMove()
{
    if (!ExpectStatementEnd())
        return;
    // All shown sprites come off the picture before one goes back. Otherwise a sprite could save
    // as its background a neighbour that has yet to move.
    const std::vector<int> shown = HideShownSprites();
    for (SpriteRecord& sprite : g_SpriteTable) {
        // The exchange clears the waiting position, so that the next MOVE doesn't repeat it.
        // Hidden sprites take theirs too, and a later RESTORE shows them there.
        if (sprite.next)
            std::tie(sprite.x, sprite.y) = *std::exchange(sprite.next, std::nullopt);
    }
    ShowSpritesAgain(shown);
}

// SCROLL x, y [, colour]: to the right and up. What is uncovered takes the colour, stays as it was, or wraps round.
void SpriteScroll()
{
    constexpr int64_t kWrapRound = -2;
    int64_t right, up, colour = kWrapRound;
    if (!ScanLeadingCoordinates({&right, &up}, "Use SPRITE SCROLL x, y [, colour]") ||
        !ScanOptionalCoordinates({&colour}) || !ExpectStatementEnd())
        return;

    // The sprites come off first, so that their pixels aren't scrolled as part of the picture.
    const std::vector<int> shown = HideShownSprites();
    Picture& picture = DrawingPicture();
    const Picture before = picture;
    if (colour >= 0)
        picture.Fill(picture.Bounds(), ColourToScreenRgb(colour));
    // On a picture 320 wide, scrolling 10 to the right draws copies at x = -310, 10 and 330, and
    // the first fills the uncovered columns 0 to 9. The nine copies cover the picture for shifts
    // up to its own width and height. With a reach of 0 there is one copy, and the uncovered part
    // keeps the fill or, for colour -1, its old pixels.
    const int reach = colour == kWrapRound ? 1 : 0;
    for (int across = -reach; across <= reach; ++across) {
        for (int down = -reach; down <= reach; ++down)
            picture.Draw(before, right + across * picture.Width(), down * picture.Height() - up);
    }
    for (const int number : shown) {
        // Sprites on layer 0 travel with the picture, and those on other layers return to where
        // they were. Y grows downwards, so up is subtracted.
        if (SpriteRecord& sprite = g_SpriteTable[number]; sprite.layer == 0) {
            sprite.x += right;
            sprite.y -= up;
        }
    }
    ShowSpritesAgain(shown);
}

// SWAP [#]shown, [#]other [, options]
void SpriteSwap()
{
    const int number = ScanSpriteNumber();
    const int other = ScanSecondSpriteNumber();
    const SpriteRecord& sprite = g_SpriteTable[number];
    int64_t options = sprite.options;
    if (!ScanOptionalCoordinates({&options}) || !ExpectStatementEnd() ||
        !Require(sprite.shown, "SPRITE SWAP: sprite " + std::to_string(number) + " isn't showing") ||
        !Require(g_SpriteTable[other].pixels.Bounds() == sprite.pixels.Bounds(),
                 "SPRITE SWAP: the sprites must be the same size"))
        return;
    // Hiding keeps the first sprite's pixels out of the background that the other one saves. It
    // leaves position and layer in the record, so the next line can still read them through the
    // reference.
    HideSprite(number);
    ShowSprite(other, sprite.x, sprite.y, sprite.layer, options);
}

// INTERRUPT name | 0
void SpriteInterrupt()
{
    const bool off = AcceptText("0");
    const std::string name = off ? "" : ScanName();
    if (ExpectStatementEnd() && Require(off || IsSubOrLabel(name), "SPRITE INTERRUPT: " + name + " not found"))
        g_SpriteSettings.interrupt.routine = name;
}

// SET [TRANSPARENT] colour
void SpriteSet()
{
    AcceptKeyword("TRANSPARENT");
    if (const int64_t colour = EvalInteger(); ExpectStatementEnd())
        g_SpriteSettings.see_through = MapPaletteIndex(colour);
}

// The count of the sprites that it touched, or the number of the nth of them.
int64_t CollisionEntry(uint64_t collisions, int64_t nth)
{
    if (nth == 0)
        return std::popcount(collisions);
    // Each pass clears the lowest set bit. If sprites 2, 3 and 5 were touched, the mask is binary
    // 10110; nth 2 clears one bit, leaving 10100, whose lowest bit gives sprite 3. An nth that is
    // negative or past the last sprite gives 0.
    for (; nth > 1 && collisions; --nth)
        collisions &= collisions - 1;
    return nth == 1 && collisions ? std::countr_zero(collisions) + 1 : 0;
}

// SPRITE(D, a, b) and SPRITE(V, a, b), from centre to centre
double Relation(char letter, const Area& from, const Area& to)
{
    const double right = (to.x + to.width / 2.0) - (from.x + from.width / 2.0);
    const double up = (from.y + from.height / 2.0) - (to.y + to.height / 2.0);
    if (letter == 'D')
        return std::sqrt(right * right + up * up);
    // The bearing is in radians, clockwise from straight up. A sprite directly to the right gives
    // pi / 2; one directly to the left gives -pi / 2 here, which the next line turns into 3 pi /
    // 2.
    const double bearing = std::numbers::pi / 2 - std::atan2(up, right);
    return bearing < 0 ? bearing + 2 * std::numbers::pi : bearing;
}

void DescribeSprite(char letter, const SpriteRecord& sprite, int64_t second, InterpValue& result)
{
    constexpr int64_t kOffScreen = 10000;
    switch (letter) {
    case 'X': return SetValueFloat(result, sprite.shown ? sprite.x : kOffScreen);
    case 'Y': return SetValueFloat(result, sprite.shown ? sprite.y : kOffScreen);
    case 'W': return SetValueFloat(result, sprite.pixels.Width());
    case 'H': return SetValueFloat(result, sprite.pixels.Height());
    case 'L': return SetValueFloat(result, sprite.shown ? sprite.layer : -1);
    case 'E': return SetValueFloat(result, sprite.edges);
    case 'C': return SetValueFloat(result, CollisionEntry(sprite.collisions, second));
    case 'T': return SetValueInteger(result, sprite.collisions);
    case 'D':
    case 'V':
        // FnSprite has checked the first number, but the second arrives unchecked and must be
        // tested before it indexes the table.
        if (Require(IsSpriteNumber(second), letter == 'D' ? "Use SPRITE(D, n1, n2)" : "Use SPRITE(V, n1, n2)"))
            SetValueFloat(result, Relation(letter, sprite.Place(), g_SpriteTable[second].Place()));
        return;
    default: SetInterpreterError("Use SPRITE(X | Y | W | H | L | C | T | E | S | N | D | V, n)");
    }
}

} // namespace

int ScanSpriteNumber()
{
    const int64_t number = EvalBufferNumber();
    // Returning 1 keeps the callers' table lookups in range while they scan on. They have to test
    // for the error before they change a sprite.
    return Require(IsSpriteNumber(number), "SPRITE: number must be 1 to 64") ? number : 1;
}

void StmtSprite()
{
    // Longer names stand ahead of shorter ones that begin the same way, such as HIDE ALL before
    // HIDE and LOADBMP before LOAD; keep that order when adding a form.
    static constexpr Subcommand kForms[] = {
        {"SHOW", SpriteShow},           {"NEXT", SpriteNext},
        {"MOVE", SpriteMove},           {"WRITE", SpriteWrite},
        {"HIDE ALL", SpriteHideAll},    {"HIDE", SpriteHide},
        {"RESTORE", SpriteRestore},     {"CLOSE ALL", SpriteCloseAll},
        {"CLOSE", SpriteClose},         {"COPY", SpriteCopy},
        {"SCROLL", SpriteScroll},       {"SWAP", SpriteSwap},
        {"INTERRUPT", SpriteInterrupt}, {"SET", SpriteSet},
        {"READ", SpriteRead},           {"LOADARRAY", SpriteLoadArray},
        {"LOADBMP", SpriteLoadBmp},     {"LOADPNG", SpriteLoadPng},
        {"LOAD", SpriteLoadFile},
    };
    if (RequireDisplay())
        DispatchSubcommand(kForms,
                           "Use SPRITE READ | WRITE | SHOW | HIDE | RESTORE | MOVE | NEXT | SCROLL | COPY | SWAP | "
                           "CLOSE | LOADARRAY | LOADBMP | LOADPNG | INTERRUPT | SET TRANSPARENT");
}

// SPRITE(letter [, n [, m]])
void FnSprite(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const std::string name = ScanName();
    // An argument left out counts as 0. That means all layers for N and the number of collisions
    // for C, and it is refused where a sprite number is needed.
    const int64_t first = AcceptText(",") ? EvalBufferNumber() : 0;
    const int64_t second = AcceptText(",") ? EvalBufferNumber() : 0;
    if (!ExpectText(")"))
        return;

    const auto is_counted = [first](const SpriteRecord& sprite) {
        return sprite.shown && (first == 0 || sprite.layer == first);
    };
    // S and N come before the range check because they need no sprite number. A name longer than
    // one letter is passed on as '?', which ends in the usage error of DescribeSprite.
    if (name == "S")
        SetValueFloat(result, g_SpriteSettings.last_colliding);
    else if (name == "N")
        SetValueFloat(result, std::ranges::count_if(g_SpriteTable, is_counted));
    else if (Require(IsSpriteNumber(first), "SPRITE( ): sprite number must be 1 to 64"))
        DescribeSprite(name.size() == 1 ? name[0] : '?', g_SpriteTable[first], second, result);
}

} // namespace host
