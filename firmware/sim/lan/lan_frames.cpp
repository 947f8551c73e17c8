// The bytes of the frames that the gateway sends the board, and the socket helpers of the relays.

#include "firmware/sim/lan/lan_state.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fw::gateway {

// Only the low 16 bits of v are stored and higher bits drop away, so Put32 can pass its whole
// value for the second half. 0xC0A80101 becomes C0 A8, then 01 01.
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

// Adds up big-endian words on top of a sum that the caller may have begun, such as a pseudo
// header. An odd last byte counts as the high half of a word padded with zero.
uint32_t SumWords(const uint8_t* data, int length, uint32_t sum)
{
    for (int i = 0; i + 1 < length; i += 2)
        sum += Get16(data + i);
    if (length & 1)
        sum += data[length - 1] << 8;
    return sum;
}

// Adding the carries back can carry again, hence the loop: 0x1FFFF gives 0x10000, then 1, and the
// result is its complement, 0xFFFE.
uint16_t Fold(uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The caller's variable becomes -1, so closing the same one again does nothing.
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

uint32_t BoardAddress()
{
    return lan.board_ip ? lan.board_ip : kLanBoard;
}

// The frame is built in place in the queue slot. With a full queue or more than 1480 bytes of
// payload (1500 less the IP header) it is dropped without a word, as a network would lose it.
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
    // The slot still holds bytes of an earlier frame, so the checksum field must be zero before
    // the header is summed. The TCP, UDP and ICMP fields below follow the same rule.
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
        // In UDP over IPv4 a zero checksum means that none was computed, so a computed zero goes
        // out as 0xFFFF.
        Put16(body + 6, sum ? sum : 0xFFFF);
    } else if (protocol == IPPROTO_ICMP && length >= 4) {
        Put16(body + 2, 0);
        Put16(body + 2, Fold(SumWords(body, length)));
    }
    // 34 is the Ethernet header of 14 and the IP header of 20. The commit comes last, since it is
    // what shows the frame to the reader.
    QueueCommit(length + 34);
}

void SendUdp(uint32_t source, uint16_t source_port, uint32_t destination, uint16_t destination_port,
             const uint8_t* data, int length)
{
    // 1472 bytes and the UDP header of 8 make the 1480 that SendIp accepts; longer data is cut to
    // fit the local buffer.
    length = std::min(length, 1472);
    uint8_t datagram[1480];
    Put16(datagram, source_port);
    Put16(datagram + 2, destination_port);
    Put16(datagram + 4, length + 8);
    Put16(datagram + 6, 0);
    std::memcpy(datagram + 8, data, length);
    SendIp(source, destination, IPPROTO_UDP, datagram, length + 8);
}

uint32_t RelayDestination(uint32_t destination)
{
    return destination == kLanGateway ? kLoopback : destination;
}

} // namespace fw::gateway
