/*
 * Weak mouse and click handlers that raise an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_mouse);
NOT_BUILT_YET(fun_click);
