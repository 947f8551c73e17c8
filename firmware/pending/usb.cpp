/*
 * Weak gamepad and keyboard handlers that raise an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_gamepad);
NOT_BUILT_YET(cmd_keyboard);
