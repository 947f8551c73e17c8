#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_editfile);
NOT_BUILT_YET(cmd_edit);
NOT_BUILT_YET(cmd_fm);
