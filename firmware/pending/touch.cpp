#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_ctrlval);
NOT_BUILT_YET(fun_msgbox);
NOT_BUILT_YET(fun_ctrlval);
