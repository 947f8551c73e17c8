// The servers that a connection starts, their housekeeping and their interrupts.

#include "firmware/network/network.h"
#include "firmware/network/tcp_client.h"
#include "firmware/network/tcp_server.h"
#include "firmware/network/web_connection.h"

namespace fw {

void StartNetworkServers()
{
    open_tcp_server();
}

void NetworkHousekeeping(int)
{
    TcpServerTimeouts();
}

bool MqttTlsOpen()
{
    return false;
}

InterruptRoutine NetworkInterruptRoutine()
{
    return TcpInterruptDue();
}

} // namespace fw
