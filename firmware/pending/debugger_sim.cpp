// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
int qln_dbg_break(int, int) { return 0; }
void qln_dbg_break_clear() {}
void qln_dbg_pause() {}
void qln_dbg_go() {}
void qln_dbg_step() {}
int qln_dbg_step_over() { return 0; }
void qln_dbg_reset() {}
int qln_dbg_paused() { return 0; }
int qln_dbg_line() { return 0; }
int qln_dbg_history(int*, int) { return 0; }
int qln_dbg_calls(int*, int) { return 0; }
int qln_dbg_vars(int, char*, int) { return -1; }
int qln_dbg_value(const char*, int, char*, int) { return 0; }
void qln_dbg_watch_set(int, const char*, int, const char*) {}
int qln_dbg_watch_hit(char*, int) { return -1; }
void qln_dbg_watch_restart() {}
