#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_open);
NOT_BUILT_YET(cmd_close);
NOT_BUILT_YET(cmd_kill);
NOT_BUILT_YET(cmd_rmdir);
NOT_BUILT_YET(cmd_chdir);
NOT_BUILT_YET(cmd_mkdir);
NOT_BUILT_YET(cmd_copy);
NOT_BUILT_YET(cmd_name);
NOT_BUILT_YET(cmd_seek);
NOT_BUILT_YET(cmd_flash);
NOT_BUILT_YET(cmd_flush);
NOT_BUILT_YET(cmd_drive);
NOT_BUILT_YET(cmd_files);
NOT_BUILT_YET(cmd_psram);
NOT_BUILT_YET(fun_eof);
NOT_BUILT_YET(fun_loc);
NOT_BUILT_YET(fun_lof);
NOT_BUILT_YET(fun_cwd);
NOT_BUILT_YET(fun_inputstr);
NOT_BUILT_YET(fun_dir);
