// SPRITE( ).
#include "firmware/graphics/sprites/collisions.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/memory.h"

#include <cmath>
#include <numbers>

namespace fw {
namespace {

// A number without a record answers as a record without an image does.
const SpriteRecord& GetQueriedSprite(Text argument, int lowest = 0)
{
    static constexpr SpriteRecord kUnused;
    const int number = GetBufferNumber(argument, lowest);
    // Number 0 gets its record together with the first sprite, so this error means that no sprite
    // has been made since the last reset.
    if (number == 0 && !spritebuff[0])
        error("No sprites defined");
    return spritebuff[number] ? *spritebuff[number] : kUnused;
}

// Hiding a sprite does not empty its collision list, so the list is used only while the sprite is
// shown. Record 0 passes without that test.
bool HasCurrentList(const SpriteRecord& sprite)
{
    return sprite.shown || &sprite == spritebuff[0];
}

// The third argument, which picks an entry of the collision list; 0 for none.
int GetEntryNumber(const FormArguments& args, const SpriteRecord& sprite)
{
    // Entries count from 1 to the length of the list, so an empty list has no valid number.
    // Without a current list the argument is not looked at.
    return HasCurrentList(sprite) ? args.Ranged(2, 1, sprite.collisions.count, 0) : 0;
}

// SPRITE(letter, [#]n)
template <auto kProperty>
Value Property(const FormArguments& args)
{
    const SpriteRecord& sprite = GetQueriedSprite(args[1]);
    // The result is dropped: the call only holds a third argument to its range.
    GetEntryNumber(args, sprite);
    return Value::Integer(static_cast<int64_t>(kProperty(sprite)));
}

// SPRITE(C, [#]n [, entry])
Value Collisions(const FormArguments& args)
{
    const SpriteRecord& sprite = GetQueriedSprite(args[1]);
    const CollisionList& list = sprite.collisions;
    if (const int entry = GetEntryNumber(args, sprite); entry > 0)
        return Value::Integer(list.entries[entry - 1]);
    // With three entries a shown sprite answers 3, and entry 2 reads `entries[1]`. Three entries
    // left over in a hidden sprite answer 0, and an empty list gives -1 whether the sprite is
    // shown or not.
    return Value::Integer(list.count == 0 ? -1 : HasCurrentList(sprite) ? list.count : 0);
}

// SPRITE(V | D, [#]from, [#]to), from centre to centre
template <double (*kMeasure)(double dx, double dy)>
Value Between(const FormArguments& args)
{
    const SpriteRecord& from = GetQueriedSprite(args[1]);
    const SpriteRecord& to = GetQueriedSprite(args[2], 1);
    // Neither measure can be negative, so -1 stands apart from a real result.
    if (!from.shown || !to.shown)
        return Value::Float(-1);
    return Value::Float(kMeasure(to.Centre().x - from.Centre().x, to.Centre().y - from.Centre().y));
}

// In radians, clockwise from straight up.
double Direction(double dx, double dy)
{
    // The y axis points down. For a target straight above, dx is 0 and dy is -10, atan2 gives
    // -pi/2 and the sum is 0. For one at -10, -10 the sum is -pi/4, which becomes 7/4 pi.
    const double angle = std::atan2(dy, dx) + std::numbers::pi / 2;
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

double Distance(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

// SPRITE(B, [#]n [, result])
Value PixelTest(const FormArguments& args)
{
    SpriteRecord* sprite = spritebuff[GetBufferNumber(args[1])];
    // With an index this reads what the last test stored and compares nothing anew.
    if (args.Has(2)) {
        const int index = args.Ranged(2, 0, 7);
        return Value::Integer(sprite ? sprite->pixel_collisions[index] : 0);
    }
    if (sprite && sprite->shown)
        return Value::Integer(TestPixelCollision(*sprite));
    // Clears the results of an earlier test, so that reading them by index now gives 0.
    if (sprite)
        sprite->pixel_collisions = {};
    return Value::Integer(0);
}

// SPRITE(N [, layer])
Value ShownCount(const FormArguments& args)
{
    // SPRITE HIDE ALL keeps the stack, so the sprites that it lifted are still counted.
    if (!args.Has(1))
        return Value::Integer(std::ssize(SpriteStack()));
    return Value::Integer(
        std::ranges::count(SpriteStack(), args.Ranged(1, 0, kSpriteLayers - 1), &SpriteRecord::layer));
}

// SPRITE(ST, COLLISION | OBJECT) and SPRITE(ST, [#]n, X | Y | W | H | A)
Value StaticQuery(const FormArguments& args)
{
    static constexpr KeywordValue<int StaticObject::*> kFields[] = {
        {"X", &StaticObject::x}, {"Y", &StaticObject::y}, {"W", &StaticObject::width}, {"H", &StaticObject::height}};
    if (args.Is(1, "COLLISION"))
        return Value::Integer(sprite_hit_st);
    if (args.Is(1, "OBJECT"))
        return Value::Integer(st_which_collided);
    const StaticObject& object = stobjects[GetBufferNumber(args[1])];
    if (args.Is(2, "A"))
        return Value::Integer(object.active);
    const auto field = GetKeyword(args[2], kFields);
    return Value::Integer(object.active ? object.*field : -1);
}

using Sprite = const SpriteRecord&;

// Size and address need only an image, and a copy answers with the address of its original's
// image. Position, layer, mask and edges need the sprite to be shown, so after SPRITE HIDE ALL
// they read as not placed, although the record keeps them.
constexpr KeywordValue<Value (*)(const FormArguments&)> kForms[] = {
    {"ST", StaticQuery},
    {"B", PixelTest},
    {"W", Property<[](Sprite sprite) { return sprite.image ? sprite.width : -1; }>},
    {"H", Property<[](Sprite sprite) { return sprite.image ? sprite.height : -1; }>},
    {"X", Property<[](Sprite sprite) { return sprite.shown ? sprite.position.x : kNotPlaced; }>},
    {"Y", Property<[](Sprite sprite) { return sprite.shown ? sprite.position.y : kNotPlaced; }>},
    {"L", Property<[](Sprite sprite) { return sprite.shown ? sprite.layer : -1; }>},
    {"T", Property<[](Sprite sprite) { return sprite.shown ? sprite.collision_mask : 0; }>},
    {"E", Property<[](Sprite sprite) { return sprite.shown ? sprite.edges : 0; }>},
    {"A", Property<[](Sprite sprite) { return AddressOf(sprite.image); }>},
    {"C", Collisions},
    {"V", Between<Direction>},
    {"D", Between<Distance>},
    {"N", ShownCount},
    {"S", [](const FormArguments&) { return Value::Integer(sprite_which_collided); }},
};

} // namespace

void fun_sprite()
{
    const FormArguments args(ep, 1, 3);
    ReturnValue(GetKeyword(args[0], kForms)(args));
}

} // namespace fw
