#include "firmware/pending/not_built.h"

NOT_BUILT_YET(cmd_var);
NOT_BUILT_YET(cmd_option);
NOT_BUILT_YET(cmd_pause);
NOT_BUILT_YET(cmd_timer);
NOT_BUILT_YET(cmd_date);
NOT_BUILT_YET(cmd_time);
NOT_BUILT_YET(cmd_ireturn);
NOT_BUILT_YET(cmd_settick);
NOT_BUILT_YET(cmd_watchdog);
NOT_BUILT_YET(cmd_cpu);
NOT_BUILT_YET(cmd_csubinterrupt);
NOT_BUILT_YET(cmd_update);
NOT_BUILT_YET(cmd_configure);
NOT_BUILT_YET(fun_datetime);
NOT_BUILT_YET(fun_linputstr);
NOT_BUILT_YET(fun_epoch);
NOT_BUILT_YET(fun_keydown);
NOT_BUILT_YET(fun_timer);
NOT_BUILT_YET(fun_date);
NOT_BUILT_YET(fun_day);
NOT_BUILT_YET(fun_time);
NOT_BUILT_YET(fun_info);
