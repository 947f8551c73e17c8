// The servers that a connection starts, their housekeeping and their interrupts.

#include "firmware/network/network.h"
#include "firmware/network/mqtt.h"
#include "firmware/network/tcp_client.h"
#include "firmware/network/tftp_server.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"
#include "firmware/network/udp_services.h"
#include "firmware/network/tcp_server.h"
#include "firmware/network/web_connection.h"

namespace fw {

namespace {
uint64_t flushtimer = 0;
}

void StartNetworkServers()
{
    open_tcp_server();
    if (!Option.disabletftp)
        cmd_tftp_server_init();
    open_udp_server();
}

void NetworkHousekeeping(int flag)
{
    TcpServerTimeouts();
    const uint64_t now = time_us_64();
    if (flag == 1 && TelnetOpen() && now >= flushtimer) {
        flushtimer = now + 5000;
        TelnetOutput(-1, true);
    }
}

void TelnetPutCStep(int c, bool flush)
{
    TelnetOutput(c, flush);
}

bool TelnetConnected()
{
    return TelnetOpen();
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
