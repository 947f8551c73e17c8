/*
 * Plays the radio side of a network board over the shared list g_SimWifiNetworks, with the joined
 * state kept in g_BoardOptions. Joining looks the name up, settles on one failure reason or none,
 * then writes the options and the log. Signal and scan text are worked out afresh on each call, so
 * edits to the list show at once.
 */
#include "host/devices/models/sim_wifi.h"

#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"

#include <random>

namespace host {

void SetDefaultSimWifiNetworks()
{
    g_SimWifiNetworks = {
        {"Quillon", "marlbed", 6, 1, -42},
        {"Neighbours WiFi", "varnix", 11, 1, -71},
        {"Guest", "", 1, 0, -80},
    };
}

int FindSimWifiNetwork(const std::string& ssid)
{
    for (size_t i = 0; i < g_SimWifiNetworks.size(); ++i) {
        if (g_SimWifiNetworks[i].name == ssid)
            return static_cast<int>(i);
    }
    return -1;
}

std::string ConnectSimWifi(const std::string& ssid, const std::string& password, bool check_password)
{
    const int index = FindSimWifiNetwork(ssid);
    std::string reason;
    // The order matters: the later tests index the list, which is valid only once a negative index
    // has been ruled out. A signal of -90 still passes and -91 fails, but a board that is joined
    // to one network and asks for another skips that test.
    if (ssid.empty())
        reason = "no network name (use OPTION WIFI or WEB CONNECT ssid$, password$)";
    else if (index < 0)
        reason = "there is no network called " + ssid + " (add it in the WiFi Sim window)";
    else if (check_password && g_SimWifiNetworks[index].security != 0 && g_SimWifiNetworks[index].password != password)
        reason = "wrong password for " + ssid;
    else if (g_SimWifi.connected_signal < -90 && (ssid == g_BoardOptions.wifi_ssid || !g_BoardOptions.wifi_connected))
        reason = "the signal is too weak (" + std::to_string(g_SimWifi.connected_signal) + " dBm)";
    if (!reason.empty()) {
        // A failed attempt also leaves the network that was joined, as the radio does.
        g_BoardOptions.wifi_connected = false;
        AddWifiLogLine("Connect to " + ssid + " failed: " + reason);
    } else {
        g_BoardOptions.wifi_ssid = ssid;
        // Without a password check the caller's text is ignored and the network's own password is
        // stored.
        g_BoardOptions.wifi_password = check_password ? password : g_SimWifiNetworks[index].password;
        g_BoardOptions.wifi_connected = true;
        AddWifiLogLine("Connected to " + ssid + ", IP " + g_BoardOptions.wifi_ip_address);
    }
    ShowWifiStatus();
    return reason;
}

void DisconnectSimWifi(const std::string& reason)
{
    if (g_BoardOptions.wifi_connected) {
        g_BoardOptions.wifi_connected = false;
        AddWifiLogLine("WiFi dropped: " + reason);
    }
    ShowWifiStatus();
}

bool IsPacketLost()
{
    // Seeded once and kept between calls, so successive draws continue one sequence.
    static std::minstd_rand draws{std::random_device{}()};
    // Draws run from 0 to 99: a setting of 30 loses on 0 to 29, and 100 loses on every draw.
    return g_SimWifi.packet_loss > 0 && static_cast<int>(draws() % 100) < g_SimWifi.packet_loss;
}

int GetSimWifiSignal(int index)
{
    if (index < 0 || index >= static_cast<int>(g_SimWifiNetworks.size()))
        return 0;
    const SimWifiNetwork& network = g_SimWifiNetworks[index];
    // The joined network reports the connection's adjustable signal, not its list entry.
    return g_BoardOptions.wifi_connected && network.name == g_BoardOptions.wifi_ssid ? g_SimWifi.connected_signal
                                                                                     : network.signal;
}

std::string BuildWifiScanText()
{
    std::string text;
    for (size_t i = 0; i < g_SimWifiNetworks.size(); ++i) {
        const SimWifiNetwork& network = g_SimWifiNetworks[i];
        // Cut, then padded, to exactly 20 characters, which keeps the columns aligned.
        std::string name = network.name.substr(0, 20);
        name.resize(20, ' ');
        const auto right = [](int number, size_t width) {
            std::string digits = std::to_string(number);
            return digits.size() >= width ? digits.substr(0, width) : std::string(width - digits.size(), ' ') + digits;
        };
        if (i > 0)
            text += '\n';
        // Security 1 is printed as 5, and 0 stays 0.
        text += "ssid: " + name + " rssi: " + right(GetSimWifiSignal(static_cast<int>(i)), 3) +
                " chan: " + right(network.channel, 2) + " sec: " + std::to_string(network.security * 5);
    }
    return text;
}

std::string GetSimWifiPassword(const std::string& ssid)
{
    const int index = FindSimWifiNetwork(ssid);
    // An unlisted name gets the password held in the board options.
    if (index < 0)
        return g_BoardOptions.wifi_password;
    return g_SimWifiNetworks[index].security ? g_SimWifiNetworks[index].password : std::string();
}

std::string CoreNetworkList()
{
    // An empty list still yields one open network.
    if (g_SimWifiNetworks.empty())
        return "Quillon\t\t-50\t6\n";
    std::string text;
    for (const SimWifiNetwork& network : g_SimWifiNetworks) {
        text += network.name + '\t' + (network.security ? network.password : std::string()) + '\t' +
                std::to_string(network.signal) + '\t' + std::to_string(network.channel) + '\n';
    }
    return text;
}

} // namespace host
