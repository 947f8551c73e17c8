/*
 * Weak cmd_TMC22xx handler that raises an error when called.
 */
#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_TMC22xx);
