/*
 * Tears graphics state down either by closing what is open or by overwriting the records.
 */
#include "firmware/graphics/cleanup.h"

#include "firmware/graphics/blit/blit_buffers.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/sprites/collisions.h"
#include "firmware/graphics/tilemaps/tile_maps.h"
#include "firmware/graphics/turtle.h"

namespace fw {

void ClearGraphicsState()
{
    closeframebuffer();
    closeallsprites();
    for (BlitBufferEntry& buffer : blitbuff)
        buffer.Close();
    COLLISIONInterrupt = STCollisionInterrupt = nullptr;
    CollisionFound = STCollisionFound = false;
    LDS1 = false;
}

void ForgetGraphicsMemory()
{
    ForgetFrameBuffers();
    ForgetSprites();
    // Assigned rather than closed: `Close` would work on pointers into a heap that is being set up
    // afresh.
    blitbuff = {};
    tilemaps = {};
    ForgetTurtle();
    ForgetRaycaster();
    Forget3D();
}

} // namespace fw
