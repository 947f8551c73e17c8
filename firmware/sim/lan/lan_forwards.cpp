// PC ports that lead to the board's: a connection or datagram there comes to the board from the gateway.

#include "firmware/sim/lan/lan_state.h"
#include "firmware/sim/core_api.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fw::gateway {

// Passes connections and datagrams that reach chosen PC ports on to the board, as if the gateway
// had sent them. qln_net_forward only records a forward in the shared table lan.forwards; the next
// ServiceForwards call opens its socket. ServiceForwards is meant to be called again and again:
// each call takes at most one connection or datagram per forward and does not wait for one.
// CloseForwards closes the sockets but keeps the forwards, so a later ServiceForwards opens them
// again.
void ServiceForwards(uint32_t now)
{
    for (LanForward& f : lan.forwards) {
        if (!f.active)
            continue;
        if (!f.opened) {
            // Set before the attempt, so a port that cannot be opened is logged once and not tried
            // on every call.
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
        // Until the board has an address, waiting connections and datagrams stay queued in the
        // PC's socket.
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
            // Connections all come from the gateway's address, so a port of its own tells each
            // apart. Starting from 0, the first gets 49152 and the next 49153.
            if (++lan.ephemeral < 49152)
                lan.ephemeral = 49152;
            c.remote_port = lan.ephemeral;
            c.board_port = static_cast<uint16_t>(f.board_port);
            // The PC's client is already connected; the board is only now asked, with a SYN, to
            // accept its side.
            c.state = kSynSent;
            c.last_activity = now;
            TcpSegment(c, c.iss, kSyn, nullptr, 0, true);
        } else {
            uint8_t data[1472];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = recvfrom(f.sock, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // A length of 0 is an empty datagram and is passed on. Longer ones than the buffer are
            // cut.
            if (n < 0)
                continue;
            // One binding serves each forwarded board port, so a new sender replaces the one
            // before. With no binding free, the datagram still goes to the board, but its sender
            // is not recorded.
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

void CloseForwards()
{
    for (LanForward& f : lan.forwards) {
        CloseSocket(f.sock);
        f.opened = false;
    }
}

} // namespace fw::gateway

using namespace fw;
using namespace fw::gateway;

// A forward is known by its protocol and PC port, so a second call with the same pair replaces the
// first, and a board port of 0 or less switches it off. The result 1 means recorded, not that the
// PC port could be opened; 0 means the table is full.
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
