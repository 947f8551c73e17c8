// What the gateway answers itself: DHCP, DNS, and pings to it and, through the PC, beyond.

#include "firmware/sim/lan/lan_state.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace fw::gateway {

namespace {

// One real echo to an outside address, through an unprivileged datagram socket or else a raw one.
bool HostEcho(uint32_t destination, const uint8_t* request, int length)
{
    // The socket is opened at the first outside ping and kept. If both kinds fail, -2 remembers it
    // and later pings give up at once.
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
    // Ping has made sure of 8 bytes, so the difference is not negative. With the header of 8, at
    // most 32 bytes of data fill the 40 of echo.
    const int data = std::min(length - 8, 32);
    std::memcpy(echo + 4, request + 4, 4 + data);
    Put16(echo + 2, Fold(SumWords(echo, 8 + data)));
    const sockaddr_in to = Address(destination, 0);
    if (sendto(lan.icmp_sock, echo, 8 + data, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return false;
    const uint32_t start = NowMs();
    pollfd p{lan.icmp_sock, POLLIN, 0};
    // Waits up to about a second in steps of 50 ms and holds up the caller meanwhile. The sender's
    // address alone decides, so it makes no difference that a raw socket puts the IP header before
    // the answer.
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

} // namespace

void Dhcp(const uint8_t* message, int length)
{
    // The options begin after 236 fixed bytes and the 4 of the DHCP cookie; the first byte is 1 in
    // a client's request.
    if (length < 240 || message[0] != 1 || Get32(message + 236) != 0x63825363)
        return;
    int type = 0;
    // Kind 0 is a single byte of padding and 255 ends the list. Any other option takes 2 bytes and
    // its size, so one of size 4 moves i on by 6.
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
    // 274 is 240 bytes up to the cookie, 3 for the message type, five options of 6 and the end
    // mark.
    uint8_t reply[274] = {};
    reply[0] = 2;
    reply[1] = 1;
    reply[2] = 6;
    // The transaction number, the flags and the client's hardware address go back unchanged, as
    // the client knows its reply by them.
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
    // Sent as a broadcast, because the board has no address of its own yet.
    SendUdp(kLanGateway, 67, 0xFFFFFFFF, 68, reply, sizeof reply);
    // An offer does not bind the board; the address counts from the acknowledgement on.
    if (type == 3) {
        lan.board_ip = kLanBoard;
        logf_("DHCP: the Zedu is 192.168.1.42");
    }
}

void Dns(uint16_t source_port, const uint8_t* message, int length)
{
    // 17 bytes are the least a question takes: the header of 12, an empty name of 1, and type and
    // class of 4. The bit 0x80 marks a response, which is not answered.
    if (length < 17 || (message[2] & 0x80))
        return;
    char name[251] = "";
    int name_length = 0;
    int i = 12;
    while (i < length && message[i] != 0) {
        const int label = message[i];
        // A length above 63 is no plain label but, for one, a compression pointer; such a message
        // gets no reply.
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
    // The closing zero of the name, the type and the class take 5 bytes. The limit of 500 leaves
    // room in the 520 of the reply for the 16 bytes of an answer.
    const int end = i + 5;
    if (end > length || end > 500)
        return;
    const uint16_t type = Get16(message + i + 1);
    uint32_t address = 0;
    if (type == 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        // Blocks until the PC's resolver is done. Only the first address found is used, and a
        // failure leaves address at 0.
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
    // Only the header and the question are copied, so the counts of the further sections must be
    // zero even if the query carried such records.
    Put16(reply + 8, 0);
    Put16(reply + 10, 0);
    int size = end;
    if (type == 1 && address) {
        reply[3] = 0x80;
        Put16(reply + 6, 1);
        // C0 0C points back to the name at offset 12; then come type 1, class 1, 60 seconds to
        // live and 4 bytes of address.
        const uint8_t answer[12] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
        std::memcpy(reply + size, answer, 12);
        Put32(reply + size + 12, address);
        size += 16;
    } else {
        // 0x83 says that the name does not exist. A question of another type gets an empty success
        // instead, so that the board does not give up on a name that may have an IPv4 address.
        reply[3] = type == 1 ? 0x83 : 0x80;
        Put16(reply + 6, 0);
    }
    logf_("DNS %s: %u.%u.%u.%u", name, address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
    SendUdp(kLanGateway, 53, BoardAddress(), source_port, reply, size);
}

void Ping(uint32_t source, uint32_t destination, const uint8_t* message, int length)
{
    (void)source;
    if (length < 8 || message[0] != 8)
        return;
    if (destination != kLanGateway) {
        // No other machine exists on the LAN, so a ping to a neighbour stays without an answer.
        if ((destination & kLanMask) == (kLanGateway & kLanMask))
            return;
        if (!HostEcho(destination, message, length))
            return;
    }
    uint8_t reply[1480];
    length = std::min(length, 1480);
    std::memcpy(reply, message, length);
    // Type 0 turns the request into its reply, with number and data unchanged. The old checksum
    // may stay, as SendIp computes a new one.
    reply[0] = 0;
    SendIp(destination, BoardAddress(), IPPROTO_ICMP, reply, length);
}

} // namespace fw::gateway
