// The servers that a connection starts, and their housekeeping.

#include "firmware/network/web_connection.h"

namespace fw {

void StartNetworkServers() {}

void NetworkHousekeeping(int) {}

} // namespace fw
