#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_frame);
NOT_BUILT_YET(fun_frame);
