// The servers that a connection starts, their housekeeping and their interrupts.

#include "firmware/network/network.h"
#include "firmware/network/mqtt.h"
#include "firmware/network/tcp_client.h"
#include "firmware/network/udp_services.h"
#include "firmware/network/tcp_server.h"
#include "firmware/network/web_connection.h"

namespace fw {

void StartNetworkServers()
{
    open_tcp_server();
    open_udp_server();
}

void NetworkHousekeeping(int)
{
    TcpServerTimeouts();
}

InterruptRoutine NetworkInterruptRoutine()
{
    if (const InterruptRoutine routine = TcpInterruptDue())
        return routine;
    if (const InterruptRoutine routine = MqttInterruptDue())
        return routine;
    return UdpInterruptDue();
}

} // namespace fw
