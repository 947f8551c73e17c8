/*
 * Weak 3D command and function handlers that raise an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_3D);
NOT_BUILT_YET(fun_3D);
