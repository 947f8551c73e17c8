// The radio neighbourhood that the host plays for a network board: a few simulated WiFi networks and one simulated
// connection. The host interpreter joins them itself, and a network core is given the same list.
#pragma once

#include <string>
#include <vector>

namespace host {

inline constexpr int kMaxSimWifiNetworks = 8;

struct SimWifiNetwork {
    std::string name;     // compared exactly
    std::string password; // empty for an open network
    int channel = 6;
    int security = 1; // 0 open, 1 WPA2
    int signal = -60; // dBm
};

inline std::vector<SimWifiNetwork> g_SimWifiNetworks;

// The board's own address is `BoardOptions::wifi_ip_address`.
struct SimWifiState {
    std::string gateway = "192.168.1.1";
    int connected_signal = -42;
    int latency_ms = 0;
    int packet_loss = 0;  // percent
    std::string ntp_time; // "dd/mm/yyyy hh:mm[:ss]", empty for the PC clock
    int selected = -1;
};
inline SimWifiState g_SimWifi;

void SetDefaultSimWifiNetworks();
int FindSimWifiNetwork(const std::string& ssid); // -1 when there is none of that name
// Empty on success, else the reason. `check_password` is false for the WiFi Sim window's own Connect.
std::string ConnectSimWifi(const std::string& ssid, const std::string& password, bool check_password);
// Leaves the joined network with the reason in the WiFi log; refreshes the WiFi Sim window either way.
void DisconnectSimWifi(const std::string& reason);
int GetSimWifiSignal(int index);
// Draws whether one message, packet or request is lost in the air, by the packet-loss setting.
bool IsPacketLost();
std::string BuildWifiScanText();
// The password of the simulated network with this name; empty for an open or unknown one.
std::string GetSimWifiPassword(const std::string& ssid);
// The list as a network core reads it: name, password, signal and channel, one network a line.
std::string CoreNetworkList();

} // namespace host
