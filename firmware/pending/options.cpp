/*
 * Weak option, configure and info handlers that raise an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_option);
NOT_BUILT_YET(cmd_configure);
NOT_BUILT_YET(fun_info);
