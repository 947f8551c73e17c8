// The simulated LAN: frames from the board are answered or relayed onto host sockets, and what the host sockets
// deliver comes back as frames in a queue that the radio drains.

#include "firmware/sim/lan/lan_gateway.h"

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/sdk/time.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fw {

namespace {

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
QLN_KEPT_ZEROED Lan lan;
QLN_KEPT bool lan_ready = false;

uint32_t NowMs()
{
    return static_cast<uint32_t>(time_us_64() / 1000);
}

void Init()
{
    if (lan_ready)
        return;
    lan_ready = true;
    for (LanForward& f : lan.forwards)
        f.sock = -1;
    lan.joined = -1;
    lan.ephemeral = 49152;
    lan.icmp_sock = -1;
}

std::unique_lock<std::mutex> Lock()
{
    Init();
    return std::unique_lock(lan.lock);
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = v >> 8;
    p[1] = v;
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v >> 16);
    Put16(p + 2, v);
}

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(Get16(p)) << 16 | Get16(p + 2);
}

uint32_t SumWords(const uint8_t* data, int length, uint32_t sum = 0)
{
    for (int i = 0; i + 1 < length; i += 2)
        sum += Get16(data + i);
    if (length & 1)
        sum += data[length - 1] << 8;
    return sum;
}

uint16_t Fold(uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

int CloseSocket(int& sock)
{
    if (sock >= 0)
        close(sock);
    sock = -1;
    return 0;
}

bool SetNonBlocking(int sock)
{
    const int flags = fcntl(sock, F_GETFL);
    return flags >= 0 && fcntl(sock, F_SETFL, flags | O_NONBLOCK) == 0;
}

sockaddr_in Address(uint32_t addr, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    return sa;
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EALREADY || error == EINTR;
}

uint8_t* QueueSlot()
{
    if ((lan.head + 1) % kQueueSlots == lan.tail)
        return nullptr;
    return lan.queue[lan.head];
}

void QueueCommit(int length)
{
    lan.queue_length[lan.head] = static_cast<uint16_t>(length);
    lan.head = (lan.head + 1) % kQueueSlots;
}

uint32_t BoardAddress()
{
    return lan.board_ip ? lan.board_ip : kLanBoard;
}

void SendIp(uint32_t source, uint32_t destination, uint8_t protocol, const uint8_t* payload, int length)
{
    uint8_t* frame = QueueSlot();
    if (!frame || length > 1480)
        return;
    if (destination == 0xFFFFFFFF)
        std::memset(frame, 0xFF, 6);
    else
        std::memcpy(frame, lan.board_mac, 6);
    std::memcpy(frame + 6, kGatewayMac, 6);
    Put16(frame + 12, 0x0800);
    uint8_t* ip = frame + 14;
    ip[0] = 0x45;
    ip[1] = 0;
    Put16(ip + 2, length + 20);
    Put16(ip + 4, ++lan.ip_id);
    Put16(ip + 6, 0x4000);
    ip[8] = 64;
    ip[9] = protocol;
    Put16(ip + 10, 0);
    Put32(ip + 12, source);
    Put32(ip + 16, destination);
    Put16(ip + 10, Fold(SumWords(ip, 20)));
    uint8_t* body = ip + 20;
    std::memcpy(body, payload, length);
    const auto pseudo = [&] {
        uint32_t sum = (source >> 16) + (source & 0xFFFF) + (destination >> 16) + (destination & 0xFFFF);
        return sum + protocol + static_cast<uint32_t>(length);
    };
    if (protocol == IPPROTO_TCP && length >= 20) {
        Put16(body + 16, 0);
        Put16(body + 16, Fold(SumWords(body, length, pseudo())));
    } else if (protocol == IPPROTO_UDP && length >= 8) {
        Put16(body + 6, 0);
        const uint16_t sum = Fold(SumWords(body, length, pseudo()));
        Put16(body + 6, sum ? sum : 0xFFFF);
    } else if (protocol == IPPROTO_ICMP && length >= 4) {
        Put16(body + 2, 0);
        Put16(body + 2, Fold(SumWords(body, length)));
    }
    QueueCommit(length + 34);
}

void SendUdp(uint32_t source, uint16_t source_port, uint32_t destination, uint16_t destination_port,
             const uint8_t* data, int length)
{
    length = std::min(length, 1472);
    uint8_t datagram[1480];
    Put16(datagram, source_port);
    Put16(datagram + 2, destination_port);
    Put16(datagram + 4, length + 8);
    Put16(datagram + 6, 0);
    std::memcpy(datagram + 8, data, length);
    SendIp(source, destination, IPPROTO_UDP, datagram, length + 8);
}

uint16_t Window(const LanTcpConn& c)
{
    return static_cast<uint16_t>(std::min<uint32_t>(65535, kBufferSize - c.to_host_count));
}

void TcpSegment(const LanTcpConn& c, uint32_t sequence, uint8_t flags, const uint8_t* data, int length,
                bool mss_option = false)
{
    uint8_t segment[1480];
    const int header = mss_option ? 24 : 20;
    length = std::min(length, 1480 - header);
    Put16(segment, c.remote_port);
    Put16(segment + 2, c.board_port);
    Put32(segment + 4, sequence);
    Put32(segment + 8, (flags & kAck) ? c.next_expected : 0);
    segment[12] = static_cast<uint8_t>((header / 4) << 4);
    segment[13] = flags;
    Put16(segment + 14, Window(c));
    Put16(segment + 16, 0);
    Put16(segment + 18, 0);
    if (mss_option) {
        const uint8_t option[4] = {2, 4, 0x05, 0xB4};
        std::memcpy(segment + 20, option, 4);
    }
    if (length > 0)
        std::memcpy(segment + header, data, length);
    SendIp(c.remote_addr, BoardAddress(), IPPROTO_TCP, segment, header + length);
}

void TcpReset(uint32_t source, uint16_t source_port, uint16_t destination_port, uint32_t sequence,
              uint32_t acknowledgement)
{
    uint8_t segment[20] = {};
    Put16(segment, source_port);
    Put16(segment + 2, destination_port);
    Put32(segment + 4, sequence);
    Put32(segment + 8, acknowledgement);
    segment[12] = 5 << 4;
    segment[13] = kRst | kAck;
    SendIp(source, BoardAddress(), IPPROTO_TCP, segment, 20);
}

void FreeTcp(int slot)
{
    if (LanTcpConn* c = lan.tcp[slot]) {
        CloseSocket(c->sock);
        std::free(c);
        lan.tcp[slot] = nullptr;
    }
}

void ResetTcp(int slot, uint32_t sequence)
{
    const LanTcpConn& c = *lan.tcp[slot];
    TcpReset(c.remote_addr, c.remote_port, c.board_port, sequence, c.next_expected);
    FreeTcp(slot);
}

int NewTcp()
{
    for (int slot = 0; slot < kTcpSlots; ++slot) {
        if (!lan.tcp[slot]) {
            auto* c = static_cast<LanTcpConn*>(std::calloc(1, sizeof(LanTcpConn)));
            if (!c)
                return -1;
            c->sock = -1;
            c->iss = static_cast<uint32_t>(time_us_64()) * 0x9E3779B1u;
            c->acked = c->iss;
            c->board_mss = 536;
            lan.tcp[slot] = c;
            return slot;
        }
    }
    return -1;
}

uint32_t ReadMss(const uint8_t* tcp, int header)
{
    for (int i = 20; i < header;) {
        const uint8_t kind = tcp[i];
        if (kind == 0)
            break;
        if (kind == 1) {
            ++i;
            continue;
        }
        if (i + 1 >= header)
            break;
        const int length = tcp[i + 1] ? tcp[i + 1] : 1;
        if (kind == 2 && length == 4 && i + 4 <= header)
            return Get16(tcp + i + 2);
        i += length;
    }
    return 536;
}

uint32_t RelayDestination(uint32_t destination)
{
    return destination == kLanGateway ? kLoopback : destination;
}

void Dhcp(const uint8_t* message, int length)
{
    if (length < 240 || message[0] != 1 || Get32(message + 236) != 0x63825363)
        return;
    int type = 0;
    for (int i = 240; i < length;) {
        const uint8_t kind = message[i];
        if (kind == 0) {
            ++i;
            continue;
        }
        if (kind == 255 || i + 1 >= length)
            break;
        const int size = message[i + 1];
        if (kind == 53 && size >= 1 && i + 2 < length)
            type = message[i + 2];
        i += 2 + size;
    }
    if (type != 1 && type != 3)
        return;
    uint8_t reply[274] = {};
    reply[0] = 2;
    reply[1] = 1;
    reply[2] = 6;
    std::memcpy(reply + 4, message + 4, 4);
    std::memcpy(reply + 10, message + 10, 2);
    Put32(reply + 16, kLanBoard);
    Put32(reply + 20, kLanGateway);
    std::memcpy(reply + 28, message + 28, 16);
    Put32(reply + 236, 0x63825363);
    uint8_t* o = reply + 240;
    *o++ = 53, *o++ = 1, *o++ = type == 1 ? 2 : 5;
    const auto option32 = [&](uint8_t kind, uint32_t value) {
        *o++ = kind, *o++ = 4;
        Put32(o, value);
        o += 4;
    };
    option32(54, kLanGateway);
    option32(51, 86400);
    option32(1, kLanMask);
    option32(3, kLanGateway);
    option32(6, kLanGateway);
    *o = 255;
    SendUdp(kLanGateway, 67, 0xFFFFFFFF, 68, reply, sizeof reply);
    if (type == 3) {
        lan.board_ip = kLanBoard;
        logf_("DHCP: the Zedu is 192.168.1.42");
    }
}

void Dns(uint16_t source_port, const uint8_t* message, int length)
{
    if (length < 17 || (message[2] & 0x80))
        return;
    char name[251] = "";
    int name_length = 0;
    int i = 12;
    while (i < length && message[i] != 0) {
        const int label = message[i];
        if (label > 63 || i + 1 + label > length)
            return;
        for (int k = 0; k < label && name_length < 250; ++k) {
            if (name_length && k == 0 && name_length < 250)
                name[name_length++] = '.';
            if (name_length < 250)
                name[name_length++] = static_cast<char>(message[i + 1 + k]);
        }
        name[name_length] = 0;
        i += 1 + label;
    }
    const int end = i + 5;
    if (end > length || end > 500)
        return;
    const uint16_t type = Get16(message + i + 1);
    uint32_t address = 0;
    if (type == 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            freeaddrinfo(found);
        }
        // The board cannot route to a loopback address: the PC is the gateway, as the board sees it.
        if ((address >> 24) == 127)
            address = kLanGateway;
    }
    uint8_t reply[520];
    std::memcpy(reply, message, end);
    reply[2] = 0x81;
    Put16(reply + 8, 0);
    Put16(reply + 10, 0);
    int size = end;
    if (type == 1 && address) {
        reply[3] = 0x80;
        Put16(reply + 6, 1);
        const uint8_t answer[12] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
        std::memcpy(reply + size, answer, 12);
        Put32(reply + size + 12, address);
        size += 16;
    } else {
        reply[3] = type == 1 ? 0x83 : 0x80;
        Put16(reply + 6, 0);
    }
    logf_("DNS %s: %u.%u.%u.%u", name, address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
    SendUdp(kLanGateway, 53, BoardAddress(), source_port, reply, size);
}

// One real echo to an outside address, through an unprivileged datagram socket or else a raw one.
bool HostEcho(uint32_t destination, const uint8_t* request, int length)
{
    if (lan.icmp_sock == -1) {
        lan.icmp_sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (lan.icmp_sock < 0)
            lan.icmp_sock = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        if (lan.icmp_sock < 0)
            lan.icmp_sock = -2;
    }
    if (lan.icmp_sock < 0)
        return false;
    uint8_t echo[40] = {8, 0};
    const int data = std::min(length - 8, 32);
    std::memcpy(echo + 4, request + 4, 4 + data);
    Put16(echo + 2, Fold(SumWords(echo, 8 + data)));
    const sockaddr_in to = Address(destination, 0);
    if (sendto(lan.icmp_sock, echo, 8 + data, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return false;
    const uint32_t start = NowMs();
    pollfd p{lan.icmp_sock, POLLIN, 0};
    while (NowMs() - start < 1000) {
        if (poll(&p, 1, 50) > 0) {
            uint8_t answer[1500];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = recvfrom(lan.icmp_sock, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from),
                                       &size);
            if (n > 0 && ntohl(from.sin_addr.s_addr) == destination)
                return true;
        }
    }
    return false;
}

void Ping(uint32_t source, uint32_t destination, const uint8_t* message, int length)
{
    (void)source;
    if (length < 8 || message[0] != 8)
        return;
    if (destination != kLanGateway) {
        if ((destination & kLanMask) == (kLanGateway & kLanMask))
            return;
        if (!HostEcho(destination, message, length))
            return;
    }
    uint8_t reply[1480];
    length = std::min(length, 1480);
    std::memcpy(reply, message, length);
    reply[0] = 0;
    SendIp(destination, BoardAddress(), IPPROTO_ICMP, reply, length);
}

void UdpFromBoard(uint32_t destination, const uint8_t* udp, int length)
{
    if (length < 8)
        return;
    const int udp_length = Get16(udp + 4);
    if (udp_length < 8 || udp_length > length)
        return;
    const uint16_t source_port = Get16(udp);
    const uint16_t destination_port = Get16(udp + 2);
    const uint8_t* data = udp + 8;
    const int size = udp_length - 8;
    if (destination_port == 67)
        return Dhcp(data, size);
    if (destination_port == 53 && destination == kLanGateway)
        return Dns(source_port, data, size);
    if ((destination & 0xFF) == 0xFF || (destination >> 28) == 0xE)
        return;
    const uint32_t now = NowMs();
    if (destination == kLanGateway) {
        for (LanUdpBinding& b : lan.udp) {
            if (b.in_use && b.forward && b.board_port == source_port) {
                // Answer the client that the board addressed, not whichever one sent last.
                const sockaddr_in to = Address(b.remote_addr, destination_port);
                sendto(b.sock, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                return;
            }
        }
    }
    LanUdpBinding* binding = nullptr;
    for (LanUdpBinding& b : lan.udp) {
        if (b.in_use && !b.forward && b.board_port == source_port && b.remote_addr == destination &&
            b.remote_port == destination_port)
            binding = &b;
    }
    if (!binding) {
        for (LanUdpBinding& b : lan.udp) {
            if (!b.in_use) {
                binding = &b;
                break;
            }
        }
        if (!binding) {
            for (LanUdpBinding& b : lan.udp) {
                if (b.in_use && !b.forward && (!binding || b.last_used < binding->last_used))
                    binding = &b;
            }
            if (!binding)
                return;
            CloseSocket(binding->sock);
            binding->in_use = false;
        }
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        if (sock < 0)
            return;
        SetNonBlocking(sock);
        *binding = {true, source_port, destination_port, destination, sock, now, false};
    }
    const sockaddr_in to = Address(RelayDestination(destination), destination_port);
    sendto(binding->sock, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    binding->last_used = now;
}

int FindTcp(uint32_t remote_addr, uint16_t remote_port, uint16_t board_port)
{
    for (int slot = 0; slot < kTcpSlots; ++slot) {
        const LanTcpConn* c = lan.tcp[slot];
        if (c && c->remote_addr == remote_addr && c->remote_port == remote_port && c->board_port == board_port)
            return slot;
    }
    return -1;
}

void SendAck(const LanTcpConn& c)
{
    const uint32_t sequence = c.acked + c.in_flight + (c.fin_sent && !c.fin_acked ? 1 : 0);
    TcpSegment(c, sequence, kAck, nullptr, 0);
}

void NewBoardConnection(uint32_t destination, const uint8_t* tcp, int header, uint32_t sequence)
{
    const uint16_t source_port = Get16(tcp);
    const uint16_t destination_port = Get16(tcp + 2);
    const int slot = NewTcp();
    if (slot >= 0) {
        LanTcpConn& c = *lan.tcp[slot];
        c.remote_addr = destination;
        c.remote_port = destination_port;
        c.board_port = source_port;
        c.next_expected = sequence + 1;
        c.board_window = Get16(tcp + 14);
        c.board_mss = ReadMss(tcp, header);
        c.sock = socket(AF_INET, SOCK_STREAM, 0);
        if (c.sock >= 0 && SetNonBlocking(c.sock)) {
            const sockaddr_in to = Address(RelayDestination(destination), destination_port);
            int result;
            do
                result = connect(c.sock, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            while (result < 0 && errno == EINTR);
            if (result == 0 || WouldBlock(errno)) {
                c.state = kConnecting;
                c.connect_start = NowMs();
                logf_("TCP to %u.%u.%u.%u:%u", destination >> 24, (destination >> 16) & 255,
                       (destination >> 8) & 255, destination & 255, destination_port);
                return;
            }
        }
        FreeTcp(slot);
    }
    TcpReset(destination, destination_port, source_port, 0, sequence + 1);
}

void TcpFromBoard(uint32_t destination, const uint8_t* tcp, int length)
{
    const int header = (tcp[12] >> 4) * 4;
    if (header < 20 || header > length)
        return;
    const uint16_t source_port = Get16(tcp);
    const uint16_t destination_port = Get16(tcp + 2);
    const uint32_t sequence = Get32(tcp + 4);
    const uint32_t acknowledgement = Get32(tcp + 8);
    const uint8_t flags = tcp[13];
    const uint8_t* data = tcp + header;
    const int size = length - header;
    const int slot = FindTcp(destination, destination_port, source_port);
    if (slot < 0) {
        if ((flags & kSyn) && !(flags & kAck))
            return NewBoardConnection(destination, tcp, header, sequence);
        if (!(flags & kRst)) {
            TcpReset(destination, destination_port, source_port, (flags & kAck) ? acknowledgement : 0,
                     sequence + size + ((flags & (kSyn | kFin)) ? 1 : 0));
        }
        return;
    }
    LanTcpConn& c = *lan.tcp[slot];
    const uint32_t now = NowMs();
    if (flags & kRst)
        return FreeTcp(slot);
    if (c.state == kSynSent) {
        if ((flags & kSyn) && (flags & kAck) && acknowledgement == c.iss + 1) {
            c.acked = acknowledgement;
            c.next_expected = sequence + 1;
            c.board_window = Get16(tcp + 14);
            c.board_mss = ReadMss(tcp, header);
            c.state = kEstablished;
            c.last_activity = now;
            SendAck(c);
        }
        return;
    }
    if (flags & kSyn) {
        if (c.state == kSynAckSent)
            TcpSegment(c, c.iss, kSyn | kAck, nullptr, 0, true);
        return;
    }
    if (c.state == kConnecting)
        return;
    if (flags & kAck) {
        if (c.state == kSynAckSent && acknowledgement == c.iss + 1) {
            c.state = kEstablished;
            c.acked = acknowledgement;
            c.last_activity = now;
        } else if (c.state == kEstablished) {
            const uint32_t advance = acknowledgement - c.acked;
            if (advance > 0 && advance <= c.to_board_count + 1) {
                const uint32_t taken = std::min(advance, c.to_board_count);
                std::memmove(c.to_board, c.to_board + taken, c.to_board_count - taken);
                c.to_board_count -= taken;
                c.in_flight = c.in_flight > taken ? c.in_flight - taken : 0;
                c.acked = acknowledgement;
                c.last_activity = now;
                c.retries = 0;
                if (advance == taken + 1 && c.fin_sent)
                    c.fin_acked = true;
            }
        }
        c.board_window = Get16(tcp + 14);
    }
    if (c.state != kEstablished)
        return;
    const auto take_fin = [&] {
        c.fin_received = true;
        c.next_expected += 1;
    };
    if (size > 0) {
        if (sequence == c.next_expected && !c.fin_received) {
            const uint32_t stored = std::min<uint32_t>(size, kBufferSize - c.to_host_count);
            std::memcpy(c.to_host + c.to_host_count, data, stored);
            c.to_host_count += stored;
            c.next_expected += stored;
            if ((flags & kFin) && sequence + size == c.next_expected)
                take_fin();
        }
        SendAck(c);
    } else if ((flags & kFin) && sequence == c.next_expected && !c.fin_received) {
        take_fin();
        SendAck(c);
    }
}

void ServiceForwards(uint32_t now)
{
    for (LanForward& f : lan.forwards) {
        if (!f.active)
            continue;
        if (!f.opened) {
            f.opened = true;
            f.sock = socket(AF_INET, f.tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
            const int on = 1;
            const sockaddr_in at = Address(f.all_interfaces ? INADDR_ANY : kLoopback, f.pc_port);
            if (f.sock >= 0 && setsockopt(f.sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                bind(f.sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                (!f.tcp || listen(f.sock, 4) == 0) && SetNonBlocking(f.sock)) {
                logf_("PC port %d goes to the Zedu's port %d", f.pc_port, f.board_port);
            } else {
                CloseSocket(f.sock);
                logf_("PC port %d is in use: not forwarded", f.pc_port);
            }
        }
        if (f.sock < 0 || !lan.board_ip)
            continue;
        if (f.tcp) {
            const int client = accept(f.sock, nullptr, nullptr);
            if (client < 0)
                continue;
            const int slot = NewTcp();
            if (slot < 0 || !SetNonBlocking(client)) {
                if (slot >= 0)
                    FreeTcp(slot);
                close(client);
                continue;
            }
            LanTcpConn& c = *lan.tcp[slot];
            c.sock = client;
            c.remote_addr = kLanGateway;
            if (++lan.ephemeral < 49152)
                lan.ephemeral = 49152;
            c.remote_port = lan.ephemeral;
            c.board_port = static_cast<uint16_t>(f.board_port);
            c.state = kSynSent;
            c.last_activity = now;
            TcpSegment(c, c.iss, kSyn, nullptr, 0, true);
        } else {
            uint8_t data[1472];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = recvfrom(f.sock, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0)
                continue;
            LanUdpBinding* binding = nullptr;
            for (LanUdpBinding& b : lan.udp) {
                if (b.in_use && b.forward && b.board_port == f.board_port)
                    binding = &b;
            }
            for (LanUdpBinding& b : lan.udp) {
                if (!binding && !b.in_use)
                    binding = &b;
            }
            if (binding) {
                *binding = {true, static_cast<uint16_t>(f.board_port), ntohs(from.sin_port),
                            ntohl(from.sin_addr.s_addr), f.sock, now, true};
            }
            SendUdp(kLanGateway, ntohs(from.sin_port), BoardAddress(), static_cast<uint16_t>(f.board_port), data,
                    static_cast<int>(n));
        }
    }
}

void ServiceEstablished(int slot, uint32_t now)
{
    LanTcpConn& c = *lan.tcp[slot];
    if (c.to_host_count > 0) {
        const bool was_full = c.to_host_count == kBufferSize;
        const ssize_t sent = send(c.sock, c.to_host, c.to_host_count, MSG_NOSIGNAL);
        if (sent < 0 && !WouldBlock(errno))
            return ResetTcp(slot, c.acked + c.in_flight);
        if (sent > 0) {
            std::memmove(c.to_host, c.to_host + sent, c.to_host_count - sent);
            c.to_host_count -= static_cast<uint32_t>(sent);
            if (was_full || c.to_host_count <= 32767)
                SendAck(c);
        }
    }
    if (c.fin_received && c.to_host_count == 0 && !c.host_shut) {
        shutdown(c.sock, SHUT_WR);
        c.host_shut = true;
    }
    while (!c.host_end && c.to_board_count < kBufferSize) {
        const ssize_t n = recv(c.sock, c.to_board + c.to_board_count, kBufferSize - c.to_board_count, 0);
        if (n == 0)
            c.host_end = true;
        else if (n > 0)
            c.to_board_count += static_cast<uint32_t>(n);
        else if (errno == EINTR)
            continue;
        else if (WouldBlock(errno))
            break;
        else
            return ResetTcp(slot, c.acked + c.in_flight);
    }
    if ((c.in_flight > 0 || (c.fin_sent && !c.fin_acked)) && now - c.last_activity > 400) {
        if (++c.retries > 20)
            return ResetTcp(slot, c.acked);
        c.in_flight = 0;
        if (c.fin_sent && !c.fin_acked)
            c.fin_sent = false;
        c.last_activity = now;
    }
    for (int segments = 0; segments < 32; ++segments) {
        const uint32_t offset = c.in_flight;
        if (offset >= c.board_window || offset >= c.to_board_count)
            break;
        const uint32_t size = std::min({c.to_board_count - offset, c.board_window - offset, c.board_mss,
                                        static_cast<uint32_t>(kSegmentMax)});
        if (size == 0)
            break;
        TcpSegment(c, c.acked + offset, kPsh | kAck, c.to_board + offset, static_cast<int>(size));
        if (offset == 0)
            c.last_activity = now;
        c.in_flight += size;
    }
    if (c.host_end && c.in_flight == c.to_board_count && !c.fin_sent) {
        TcpSegment(c, c.acked + c.to_board_count, kFin | kAck, nullptr, 0);
        c.fin_sent = true;
        if (c.to_board_count == 0)
            c.last_activity = now;
    }
    if (c.fin_acked && c.fin_received && c.to_host_count == 0)
        FreeTcp(slot);
}

void ServiceRelays(uint32_t now)
{
    for (int slot = 0; slot < kTcpSlots; ++slot) {
        LanTcpConn* c = lan.tcp[slot];
        if (!c)
            continue;
        if (c->state == kConnecting) {
            pollfd p{c->sock, POLLOUT, 0};
            const int ready = poll(&p, 1, 0);
            int error = 0;
            socklen_t size = sizeof error;
            if (ready > 0)
                getsockopt(c->sock, SOL_SOCKET, SO_ERROR, &error, &size);
            if ((ready > 0 && (error || (p.revents & (POLLERR | POLLHUP)))) || now - c->connect_start > 15000) {
                logf_("TCP to port %u: refused or no answer", c->remote_port);
                TcpReset(c->remote_addr, c->remote_port, c->board_port, 0, c->next_expected);
                FreeTcp(slot);
            } else if (ready > 0 && (p.revents & POLLOUT)) {
                c->state = kSynAckSent;
                c->last_activity = now;
                TcpSegment(*c, c->iss, kSyn | kAck, nullptr, 0, true);
            }
        } else if (c->state == kSynAckSent || c->state == kSynSent) {
            if (now - c->last_activity > 1000) {
                if (++c->retries >= 7) {
                    FreeTcp(slot);
                    continue;
                }
                c->last_activity = now;
                TcpSegment(*c, c->iss, c->state == kSynAckSent ? kSyn | kAck : kSyn, nullptr, 0, true);
            }
        } else {
            ServiceEstablished(slot, now);
        }
    }
}

void ServiceBindings(uint32_t now)
{
    for (LanUdpBinding& b : lan.udp) {
        if (!b.in_use || b.forward)
            continue;
        bool received = false;
        for (int i = 0; i < 8; ++i) {
            uint8_t data[1472];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = recvfrom(b.sock, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0)
                break;
            uint32_t source = ntohl(from.sin_addr.s_addr);
            if (source == kLoopback)
                source = kLanGateway;
            SendUdp(source, ntohs(from.sin_port), BoardAddress(), b.board_port, data, static_cast<int>(n));
            b.last_used = now;
            received = true;
        }
        if (!received && now - b.last_used > 120000) {
            CloseSocket(b.sock);
            b = {};
        }
    }
}

void CloseForwards()
{
    for (LanForward& f : lan.forwards) {
        CloseSocket(f.sock);
        f.opened = false;
    }
}

void cli_thread()
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = Address(kLoopback, static_cast<uint16_t>(lan.client_port));
    timeval timeout{15, 0};
    bool ok = sock >= 0 && setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
              connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    for (size_t done = 0; ok && done < lan.client_request.size();) {
        const ssize_t n = send(sock, lan.client_request.data() + done, lan.client_request.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (ok) {
        uint8_t piece[4096];
        while (lan.client_reply.size() <= 1044480) {
            const ssize_t n = recv(sock, piece, sizeof piece, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            lan.client_reply.insert(lan.client_reply.end(), piece, piece + n);
        }
    }
    CloseSocket(sock);
    lan.client_state = ok ? 2 : 3;
}

void JoinClient()
{
    if (lan.client.joinable())
        lan.client.join();
}

// qln_stop: nothing of the LAN may outlast the library.
void StopLan()
{
    if (!lan_ready)
        return;
    JoinClient();
    {
        const auto held = Lock();
        CloseForwards();
        for (LanForward& f : lan.forwards)
            f.sock = -1;
    }
    qln_net_reset();
    if (lan.icmp_sock >= 0)
        close(lan.icmp_sock);
    lan.icmp_sock = -1;
}
const LifecycleHook kStopLan{Lifecycle::Stopped, StopLan};

} // namespace

void logf_(const char* format, ...)
{
    if (!lan.log_on)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Init();
    const std::lock_guard held(lan.log_lock);
    const size_t used = std::strlen(lan.log);
    const size_t length = std::strlen(line);
    if (used + length + 2 <= kLogSize - 1) {
        std::memcpy(lan.log + used, line, length);
        lan.log[used + length] = '\n';
        lan.log[used + length + 1] = 0;
    }
}

void qln_net_from_zedu(const uint8_t* frame, int length)
{
    Init();
    if (length < 14)
        return;
    std::memcpy(lan.board_mac, frame + 6, 6);
    const uint16_t type = Get16(frame + 12);
    if (type == 0x0806) {
        if (length < 42 || Get16(frame + 20) != 1)
            return;
        const uint32_t sender = Get32(frame + 28);
        const uint32_t target = Get32(frame + 38);
        if (target == sender || target == kLanBoard || target == lan.board_ip)
            return;
        uint8_t* reply = QueueSlot();
        if (!reply)
            return;
        std::memcpy(reply, frame + 6, 6);
        std::memcpy(reply + 6, kGatewayMac, 6);
        const uint8_t arp[8] = {0x08, 0x06, 0, 1, 0x08, 0x00, 6, 4};
        std::memcpy(reply + 12, arp, 8);
        Put16(reply + 20, 2);
        std::memcpy(reply + 22, kGatewayMac, 6);
        Put32(reply + 28, target);
        std::memcpy(reply + 32, frame + 22, 10);
        QueueCommit(42);
        return;
    }
    if (type != 0x0800 || length < 34)
        return;
    const uint8_t* ip = frame + 14;
    const int header = (ip[0] & 15) * 4;
    const int total = Get16(ip + 2);
    if (total > length - 14 || header < 20 || total < header || (Get16(ip + 6) & 0x3FFF))
        return;
    const uint32_t source = Get32(ip + 12);
    const uint32_t destination = Get32(ip + 16);
    if (source != 0 && source != 0xFFFFFFFF && source != lan.board_ip && (source & kLanMask) == (kLanBoard & kLanMask))
        lan.board_ip = source;
    const uint8_t* payload = ip + header;
    const int size = total - header;
    switch (ip[9]) {
    case IPPROTO_UDP:
        UdpFromBoard(destination, payload, size);
        break;
    case IPPROTO_ICMP:
        Ping(source, destination, payload, size);
        break;
    case IPPROTO_TCP:
        if (size >= 20)
            TcpFromBoard(destination, payload, size);
        break;
    default:
        break;
    }
}

int qln_net_to_zedu(uint8_t* buffer, int capacity)
{
    if (lan.head == lan.tail)
        return 0;
    const int length = std::min<int>(lan.queue_length[lan.tail], capacity);
    std::memcpy(buffer, lan.queue[lan.tail], length);
    lan.tail = (lan.tail + 1) % kQueueSlots;
    return length;
}

void qln_net_poll()
{
    Init();
    const uint32_t now = NowMs();
    if (now == lan.last_poll_ms && lan.head != lan.tail)
        return;
    lan.last_poll_ms = now;
    {
        const auto held = Lock();
        ServiceForwards(now);
    }
    ServiceRelays(now);
    ServiceBindings(now);
}

void qln_net_reset()
{
    Init();
    for (int slot = 0; slot < kTcpSlots; ++slot)
        FreeTcp(slot);
    for (LanUdpBinding& b : lan.udp) {
        if (b.in_use && !b.forward)
            CloseSocket(b.sock);
        b = {};
    }
    lan.head = lan.tail = 0;
    lan.board_ip = 0;
}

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
                if (n.password[0] && std::strcmp(n.password, password ? password : "") != 0) {
                    result = -3;
                    outcome = "wrong password";
                } else {
                    result = 0;
                    outcome = "ok";
                    lan.joined = i;
                }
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

void qln_net_led(int value)
{
    lan.led = value;
}

int qln_net_rssi()
{
    const auto held = Lock();
    return lan.joined >= 0 && lan.joined < lan.network_count ? lan.networks[lan.joined].signal : -50;
}

} // namespace fw

using namespace fw;

void qln_wifi_networks(const char* list)
{
    const auto held = Lock();
    lan.network_count = 0;
    lan.joined = -1;
    while (list && *list && lan.network_count < kNetworks) {
        const char* end = std::strchr(list, '\n');
        const size_t length = end ? static_cast<size_t>(end - list) : std::strlen(list);
        char line[160];
        std::snprintf(line, sizeof line, "%.*s", static_cast<int>(std::min<size_t>(length, 159)), list);
        list = end ? end + 1 : list + length;
        if (!line[0] || line[0] == '\r')
            continue;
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

int qln_net_forward(int tcp, int pc_port, int fw_port, int all_interfaces)
{
    const auto held = Lock();
    LanForward* entry = nullptr;
    for (LanForward& f : lan.forwards) {
        if (f.active && f.tcp == (tcp != 0) && f.pc_port == pc_port)
            entry = &f;
    }
    for (LanForward& f : lan.forwards) {
        if (!entry && !f.active && !f.opened)
            entry = &f;
    }
    if (!entry)
        return 0;
    CloseSocket(entry->sock);
    *entry = {tcp != 0, pc_port, fw_port, all_interfaces != 0, false, -1, fw_port > 0};
    return 1;
}

void qln_net_log(int on)
{
    Init();
    lan.log_on = on != 0;
}

int qln_net_log_read(char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    Init();
    const std::lock_guard held(lan.log_lock);
    const int length = std::min<int>(static_cast<int>(std::strlen(lan.log)), size - 1);
    std::memcpy(buffer, lan.log, length);
    buffer[length] = 0;
    std::memmove(lan.log, lan.log + length, std::strlen(lan.log + length) + 1);
    return length;
}

int qln_net_zedu_ip()
{
    return static_cast<int>(lan.board_ip);
}

int qln_net_client_start(int port, const void* request, int length)
{
    Init();
    if (lan.client_state == 1 || length < 0 || (length > 0 && !request))
        return 0;
    JoinClient();
    const auto* bytes = static_cast<const uint8_t*>(request);
    lan.client_request.assign(bytes, bytes + length);
    lan.client_reply.clear();
    lan.client_port = port;
    lan.client_state = 1;
    try {
        lan.client = std::thread(cli_thread);
    } catch (...) {
        lan.client_state = 3;
        return 0;
    }
    return 1;
}

int qln_net_client_result(void* buffer, int size)
{
    Init();
    const int state = lan.client_state;
    if (state == 1)
        return -1;
    if (state != 2)
        return -2;
    const int count = std::min<int>(static_cast<int>(lan.client_reply.size()), std::max(size, 0));
    if (count > 0)
        std::memcpy(buffer, lan.client_reply.data(), count);
    return count;
}

int qln_wl_led()
{
    return lan.led;
}
