/*
 * Gives the sprite, blit and tilemap keywords handlers that raise an error, and defines graphics
 * state and hooks beside them. The sprite, tilemap and screen-shot hooks do nothing, while the two
 * clean-up functions do close or forget the frame buffers.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_sprite);
NOT_BUILT_YET(cmd_blit);
NOT_BUILT_YET(cmd_blitmemory);
NOT_BUILT_YET(cmd_tilemap);
NOT_BUILT_YET(fun_sprite);
NOT_BUILT_YET(fun_tilemap);

#include "firmware/graphics/blit/blit_buffers.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/pictures/picture_statements.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/sprites/collision_interrupts.h"
#include "firmware/interpreter/evaluator.h"

// clang-format off
namespace fw {
BlitBufferEntry blitbuff[kBlitBuffers];
// Steps over an optional leading #, so #3 and 3 both name buffer 3; getint is given the limits 1
// to kBlitBuffers.
int GetBufferNumber(Text argument) { return static_cast<int>(getint(argument + (*argument == '#'), 1, kBlitBuffers)); }
void closeallsprites() {}
void closeallstobjects() {}
void tilemap_closeall() {}
void ClearGraphicsState() { closeframebuffer(); LDS1 = false; }
void ForgetGraphicsMemory() { ForgetFrameBuffers(); }
InterruptRoutine COLLISIONInterrupt, STCollisionInterrupt;
bool CollisionFound, STCollisionFound;
bool PrtScrTakeKey(int) { return false; }
void PrintScreenNow() {}
void ScreenShot() {}
bool LoadPictureForm(const uint8_t*) { return false; }
bool SavePictureForm(const uint8_t*) { return false; }
}
