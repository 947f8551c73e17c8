#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_Classic);
NOT_BUILT_YET(cmd_Nunchuck);
NOT_BUILT_YET(cmd_camera);
NOT_BUILT_YET(fun_dev);
