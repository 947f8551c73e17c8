// The WiFi networks that the desktop program offers, and joining one.

#include "firmware/sim/lan/lan_state.h"
#include "firmware/sim/core_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw {

using namespace gateway;

// Keeps the list of networks and the index of the joined one in lan, under its lock, and answers
// joining, scanning and signal queries from them. qln_wifi_networks replaces the whole list from
// text. While the list is empty, joining by any name succeeds and a scan shows one built-in
// network, but lan.joined stays -1, so a join's success is told by its result and not by that
// index.
int qln_net_join(const char* ssid, const char* password)
{
    int result = 0;
    const char* outcome = "ok";
    {
        const auto held = Lock();
        lan.joined = -1;
        if (lan.network_count > 0) {
            result = -2;
            outcome = "no such network";
            for (int i = 0; i < lan.network_count; ++i) {
                const WifiNetwork& n = lan.networks[i];
                if (std::strcmp(n.ssid, ssid) != 0)
                    continue;
                // A network without a password accepts whatever is given; a null password counts
                // as an empty one.
                if (n.password[0] && std::strcmp(n.password, password ? password : "") != 0) {
                    result = -3;
                    outcome = "wrong password";
                } else {
                    result = 0;
                    outcome = "ok";
                    lan.joined = i;
                }
                // The first entry of that name decides, even when a later duplicate has the
                // matching password.
                break;
            }
        }
    }
    logf_("join \"%s\": %s", ssid, outcome);
    return result;
}

int qln_net_scan_count()
{
    const auto held = Lock();
    return lan.network_count ? lan.network_count : 1;
}

bool qln_net_scan_get(int index, LanScanEntry& entry)
{
    const auto held = Lock();
    if (lan.network_count == 0 && index == 0) {
        entry = {"Quillon", -50, 6, 5};
        return true;
    }
    if (index < 0 || index >= lan.network_count) {
        entry.ssid[0] = 0;
        return false;
    }
    const WifiNetwork& n = lan.networks[index];
    std::memcpy(entry.ssid, n.ssid, sizeof entry.ssid);
    entry.signal = n.signal;
    entry.channel = n.channel;
    entry.security = n.password[0] ? 5 : 0;
    return true;
}

int qln_net_rssi()
{
    const auto held = Lock();
    return lan.joined >= 0 && lan.joined < lan.network_count ? lan.networks[lan.joined].signal : -50;
}

} // namespace fw

using namespace fw;
using namespace fw::gateway;

void qln_wifi_networks(const char* list)
{
    const auto held = Lock();
    lan.network_count = 0;
    // An index into the old list could name some other network in the new one.
    lan.joined = -1;
    while (list && *list && lan.network_count < kNetworks) {
        const char* end = std::strchr(list, '\n');
        const size_t length = end ? static_cast<size_t>(end - list) : std::strlen(list);
        char line[160];
        // Only the copy is cut at 159 characters; list still moves past the whole line.
        std::snprintf(line, sizeof line, "%.*s", static_cast<int>(std::min<size_t>(length, 159)), list);
        list = end ? end + 1 : list + length;
        if (!line[0] || line[0] == '\r')
            continue;
        // Without a further tab the remaining fields stay null, and empty numbers get the same
        // defaults as missing ones: "cafe", tab, tab, "-70" gives an open network with signal -70
        // and channel 6.
        char* fields[4] = {line, nullptr, nullptr, nullptr};
        for (int i = 1; i < 4; ++i) {
            char* tab = fields[i - 1] ? std::strchr(fields[i - 1], '\t') : nullptr;
            if (tab) {
                *tab = 0;
                fields[i] = tab + 1;
            }
        }
        WifiNetwork& n = lan.networks[lan.network_count++];
        std::snprintf(n.ssid, sizeof n.ssid, "%.32s", fields[0]);
        std::snprintf(n.password, sizeof n.password, "%.63s", fields[1] ? fields[1] : "");
        n.signal = fields[2] && *fields[2] ? std::atoi(fields[2]) : -55;
        n.channel = fields[3] && *fields[3] ? std::atoi(fields[3]) : 6;
    }
}
