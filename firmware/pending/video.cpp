/*
 * Weak tile, mode, resolution and map handlers that raise an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_tile);
NOT_BUILT_YET(cmd_mode);
NOT_BUILT_YET(cmd_resolution);
NOT_BUILT_YET(cmd_map);
NOT_BUILT_YET(fun_getscanline);
NOT_BUILT_YET(fun_map);
