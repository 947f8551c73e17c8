// A network core's neighbourhood: the host's simulated networks, the PC ports that reach the board's web and telnet
// servers, and the network log that the Network Messages window reads.

#include "host/devices/models/core_link.h"
#include "host/devices/models/sim_wifi.h"

namespace host {

namespace {

constexpr int kWebForward = 8080, kBoardWeb = 80;
constexpr int kTelnetForward = 2323, kBoardTelnet = 23;

void SendNetworkSetupToCore()
{
    if (!g_CoreApi.qln_wifi_networks)
        return;
    g_CoreApi.qln_wifi_networks(CoreNetworkList().c_str());
    if (g_CoreApi.qln_net_forward) {
        g_CoreApi.qln_net_forward(1, kWebForward, kBoardWeb, 0);
        g_CoreApi.qln_net_forward(1, kTelnetForward, kBoardTelnet, 0);
    }
    if (g_CoreApi.qln_net_log)
        g_CoreApi.qln_net_log(1);
}

const CoreStep kSetup{CoreMoment::PushSettings, SendNetworkSetupToCore};

} // namespace

} // namespace host
