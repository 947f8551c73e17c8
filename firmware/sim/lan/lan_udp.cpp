// The board's datagrams, relayed through one PC socket for each of its conversations.

#include "firmware/sim/lan/lan_state.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace fw::gateway {

// Checks datagrams coming from the board and hands them to the DHCP or DNS answerer, to the client
// of a forwarded port, or to the socket of their own conversation. ServiceBindings carries the
// answers back the other way. Both work on the slots of lan.udp, where a conversation is known by
// the board's port, the remote address and the remote port. Its last_used, renewed by traffic in
// both directions, decides which slot is given up.
void UdpFromBoard(uint32_t destination, const uint8_t* udp, int length)
{
    if (length < 8)
        return;
    // The UDP header's own length counts, not the buffer's: with 46 bytes passed in and a length
    // field of 20, 12 bytes of data go on and the rest is ignored.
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
                // With the table full, the conversation idle longest makes room; forwarded ports
                // are never evicted.
                if (b.in_use && !b.forward && (!binding || b.last_used < binding->last_used))
                    binding = &b;
            }
            if (!binding)
                return;
            CloseSocket(binding->sock);
            // Freed before socket() is tried, so that a failure leaves an empty slot and not one
            // with a closed socket.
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
            // An empty datagram gives 0 and is still relayed; only a negative result ends the
            // round.
            if (n < 0)
                break;
            uint32_t source = ntohl(from.sin_addr.s_addr);
            if (source == kLoopback)
                source = kLanGateway;
            SendUdp(source, ntohs(from.sin_port), BoardAddress(), b.board_port, data, static_cast<int>(n));
            b.last_used = now;
            received = true;
        }
        // Only a round without datagrams can end a conversation, after more than 120000 ms of
        // silence.
        if (!received && now - b.last_used > 120000) {
            CloseSocket(b.sock);
            b = {};
        }
    }
}

} // namespace fw::gateway
