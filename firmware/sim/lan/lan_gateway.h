// The far end of the simulated WiFi link: a small LAN with one gateway, 192.168.1.1, that answers ARP, DHCP, DNS and
// pings itself and relays the board's TCP connections and UDP datagrams onto the PC's sockets. Its state lies outside
// the data that a reboot restores, so connections, forwards, the network list and the log outlive a reboot.
//
// The radio calls these on the firmware thread; the host calls the qln_ exports of the core API.
#pragma once

#include <cstdint>

namespace fw {

inline constexpr uint32_t kLanGateway = 0xC0A80101; // 192.168.1.1
inline constexpr uint32_t kLanBoard = 0xC0A8012A;   // 192.168.1.42
inline constexpr uint32_t kLanMask = 0xFFFFFF00;

void qln_net_from_zedu(const uint8_t* frame, int length);     // one Ethernet frame that the board sent
int qln_net_to_zedu(uint8_t* buffer, int capacity);           // the oldest queued frame to the board; 0 for none
void qln_net_poll();                                          // services the host sockets
void qln_net_reset();                                         // closes every relay and empties the queue
int qln_net_join(const char* ssid, const char* password);     // 0 joined, -2 no such network, -3 wrong password
int qln_net_scan_count();                                      // networks offered; 1 while the list is empty
struct LanScanEntry {
    char ssid[33];
    int signal;
    int channel;
    int security;
};
bool qln_net_scan_get(int index, LanScanEntry& entry);         // false with an index outside the list
void qln_net_led(int value);
int qln_net_rssi();                                           // the signal of the joined network
void logf_(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace fw
