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

void LanFromBoard(const uint8_t* frame, int length);     // one Ethernet frame that the board sent
int LanToBoard(uint8_t* buffer, int capacity);           // the oldest queued frame to the board; 0 for none
void LanPoll();                                          // services the host sockets
void LanReset();                                         // closes every relay and empties the queue
int LanJoin(const char* ssid, const char* password);     // 0 joined, -2 no such network, -3 wrong password
int LanScanCount();                                      // networks offered; 1 while the list is empty
struct LanScanEntry {
    char ssid[33];
    int signal;
    int channel;
    int security;
};
bool LanScanGet(int index, LanScanEntry& entry);         // false with an index outside the list
void LanSetLed(int value);
int LanRssi();                                           // the signal of the joined network
void LanLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace fw
