// What the parts of the simulated LAN share: its state, the frames that it sends the board, and the services that
// the poll runs. Everything here is for lan_*.cpp alone; the rest of the firmware sees lan_gateway.h.
#pragma once

#include "firmware/sim/lan/lan_gateway.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <thread>
#include <vector>

namespace fw::gateway {

constexpr uint8_t kGatewayMac[6] = {0x0A, 0x51, 0x4C, 0x4E, 0x58, 0x0B};
constexpr int kQueueSlots = 512;
constexpr int kFrameSize = 1514;
constexpr int kTcpSlots = 16;
constexpr int kUdpSlots = 16;
constexpr int kForwards = 8;
constexpr int kNetworks = 16;
constexpr int kLogSize = 4096;
constexpr int kBufferSize = 65536;
constexpr int kSegmentMax = 1440;
constexpr uint32_t kLoopback = 0x7F000001;

enum TcpState { kConnecting = 1, kSynAckSent = 2, kSynSent = 3, kEstablished = 4 };
enum : uint8_t { kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10 };

struct LanTcpConn {
    int state;
    uint32_t remote_addr;
    uint16_t remote_port;
    uint16_t board_port;
    int sock;
    uint32_t iss, acked, next_expected, board_window, board_mss;
    uint8_t to_board[kBufferSize];
    uint32_t to_board_count, in_flight;
    uint8_t to_host[kBufferSize];
    uint32_t to_host_count;
    bool host_end, fin_sent, fin_acked, fin_received, host_shut;
    uint32_t last_activity, connect_start, retries;
};

struct LanUdpBinding {
    bool in_use;
    uint16_t board_port, remote_port;
    uint32_t remote_addr;
    int sock;
    uint32_t last_used;
    bool forward;
};

struct LanForward {
    bool tcp;
    int pc_port, board_port;
    bool all_interfaces;
    bool opened; // the socket has been tried, successfully when sock >= 0
    int sock;
    bool active;
};

struct WifiNetwork {
    char ssid[33];
    char password[64];
    int signal, channel;
};

// Everything here outlives a reboot: the board's connections run on through it, as the PC's do.
struct Lan {
    uint8_t queue[kQueueSlots][kFrameSize];
    uint16_t queue_length[kQueueSlots];
    int head, tail;
    uint8_t board_mac[6];
    uint32_t board_ip;
    uint16_t ip_id;
    uint16_t ephemeral;
    LanTcpConn* tcp[kTcpSlots];
    LanUdpBinding udp[kUdpSlots];
    LanForward forwards[kForwards];
    WifiNetwork networks[kNetworks];
    int network_count;
    int joined; // index of the joined network, -1 for none
    char log[kLogSize];
    std::atomic<int> log_on;
    std::atomic<int> led;
    uint32_t last_poll_ms;
    int icmp_sock; // -1 none tried, -2 none available
    std::mutex lock;     // the network list, the forwards and the host client
    std::mutex log_lock; // the log alone, so that a line may be written under the other lock
    // The host's one-shot client.
    std::atomic<int> client_state; // 0 none, 1 running, 2 done, 3 failed
    std::thread client;
    int client_port;
    std::vector<uint8_t> client_request, client_reply;
};

extern Lan lan;

uint32_t NowMs();
void Init(); // on first use, since the state outlives the boots
std::unique_lock<std::mutex> Lock();

// Big-endian fields and the Internet checksum.
void Put16(uint8_t* p, uint32_t v);
void Put32(uint8_t* p, uint32_t v);
uint16_t Get16(const uint8_t* p);
uint32_t Get32(const uint8_t* p);
uint32_t SumWords(const uint8_t* data, int length, uint32_t sum = 0);
uint16_t Fold(uint32_t sum);

int CloseSocket(int& sock);
bool SetNonBlocking(int sock);
sockaddr_in Address(uint32_t addr, uint16_t port);
bool WouldBlock(int error);
uint32_t RelayDestination(uint32_t destination); // the gateway's own address is the PC

// The queue of frames to the board: a free slot or null, then its length.
uint8_t* QueueSlot();
void QueueCommit(int length);
uint32_t BoardAddress();
void SendIp(uint32_t source, uint32_t destination, uint8_t protocol, const uint8_t* payload, int length);
void SendUdp(uint32_t source, uint16_t source_port, uint32_t destination, uint16_t destination_port,
             const uint8_t* data, int length);

// The gateway's own services.
void Dhcp(const uint8_t* message, int length);
void Dns(uint16_t source_port, const uint8_t* message, int length);
void Ping(uint32_t source, uint32_t destination, const uint8_t* message, int length);

// Relayed datagrams.
void UdpFromBoard(uint32_t destination, const uint8_t* udp, int length);
void ServiceBindings(uint32_t now);

// Relayed connections.
int NewTcp();
void FreeTcp(int slot);
void TcpSegment(const LanTcpConn& c, uint32_t sequence, uint8_t flags, const uint8_t* data, int length,
                bool mss_option = false);
void TcpFromBoard(uint32_t destination, const uint8_t* tcp, int length);
void ServiceRelays(uint32_t now);

// PC ports forwarded to the board's; the lock is held.
void ServiceForwards(uint32_t now);
void CloseForwards();

// The host's one-shot client.
void JoinClient();

} // namespace fw::gateway
