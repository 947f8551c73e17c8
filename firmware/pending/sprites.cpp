#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_framebuffer);
NOT_BUILT_YET(cmd_sprite);
NOT_BUILT_YET(cmd_blit);
NOT_BUILT_YET(cmd_blitmemory);
NOT_BUILT_YET(cmd_tilemap);
NOT_BUILT_YET(fun_sprite);
NOT_BUILT_YET(fun_tilemap);
