// What the sprites touch: each other, the edges of the surface, the static objects and the picture beneath them.
#pragma once

#include "firmware/graphics/sprites/collision_interrupts.h"
#include "firmware/graphics/sprites/sprites.h"

namespace fw {

struct StaticObject {
    int x;
    int y;
    int width;
    int height;
    bool active;
};

// By number, from 1.
extern std::array<StaticObject, kMaxSprites + 1> stobjects;

// The sprite whose check found something; 0 after a check of all, and -1 when the last check found nothing.
extern int sprite_which_collided;

// The last sprite to hit a static object, and that object; -1 before the first.
extern int sprite_hit_st;
extern int st_which_collided;

// Both signal the interrupts. A contact with a sprite or an edge is reported once, one with an object at every check.
void ProcessCollisions(SpriteRecord& sprite);
void ProcessAllCollisions();

// Compares a shown sprite with the pixels that it covers, and fills its `pixel_collisions`. The result is 0 when all
// are transparent, 2 when one lies within the outline of the image, and 1 otherwise.
int TestPixelCollision(SpriteRecord& sprite);

} // namespace fw
