// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
void qln_wifi_networks(const char*) {}
int qln_net_forward(int, int, int, int) { return 0; }
void qln_net_log(int) {}
int qln_net_log_read(char*, int) { return 0; }
int qln_net_zedu_ip() { return 0; }
int qln_net_client_start(int, const void*, int) { return 0; }
int qln_net_client_result(void*, int) { return -2; }
int qln_wl_led() { return 0; }
