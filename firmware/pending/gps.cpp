#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_star);
NOT_BUILT_YET(cmd_locate);
NOT_BUILT_YET(cmd_slew);
NOT_BUILT_YET(fun_GPS);
