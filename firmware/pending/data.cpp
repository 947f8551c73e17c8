#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_sort);
NOT_BUILT_YET(fun_format);
NOT_BUILT_YET(fun_json);
