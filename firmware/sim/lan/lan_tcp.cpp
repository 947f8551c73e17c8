// The board's TCP connections, each relayed onto a PC socket: the gateway ends the board's TCP itself, with a
// buffer each way.

#include "firmware/sim/lan/lan_state.h"
#include "firmware/sim/sdk/time.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace fw::gateway {

namespace {

// The window field has 16 bits, so an empty buffer of 65536 is announced as 65535. A full one
// announces 0, which stops the board.
uint16_t Window(const LanTcpConn& c)
{
    return static_cast<uint16_t>(std::min<uint32_t>(65535, kBufferSize - c.to_host_count));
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

// Frees the connection, so a caller's reference to it is dead afterwards; ServiceEstablished
// returns straight after each call.
void ResetTcp(int slot, uint32_t sequence)
{
    const LanTcpConn& c = *lan.tcp[slot];
    TcpReset(c.remote_addr, c.remote_port, c.board_port, sequence, c.next_expected);
    FreeTcp(slot);
}

// Looks for the segment size among the options after the fixed header: 02 04 05 B4 gives 1460.
// Without the option the TCP default of 536 holds.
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
        // A length of 0 counts as 1, as the loop would otherwise stand still.
        const int length = tcp[i + 1] ? tcp[i + 1] : 1;
        if (kind == 2 && length == 4 && i + 4 <= header)
            return Get16(tcp + i + 2);
        i += length;
    }
    return 536;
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
    // A FIN takes a sequence number of its own. With acked at 1000, 200 bytes in flight and an
    // unacknowledged FIN, the next number is 1201.
    const uint32_t sequence = c.acked + c.in_flight + (c.fin_sent && !c.fin_acked ? 1 : 0);
    TcpSegment(c, sequence, kAck, nullptr, 0);
}

// The board's SYN is not answered here on success: ServiceRelays sends the SYN-ACK once the PC's
// connection stands. The board thus sees a refused port as refused, not as opened and then
// dropped.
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
        // The SYN takes one sequence number, so the first byte of data has the next one.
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
    // Reached with no free slot or with a socket that failed at once. The reset must acknowledge
    // the SYN, or the board would ignore it.
    TcpReset(destination, destination_port, source_port, 0, sequence + 1);
}

// Works in a fixed order: the board's bytes go to the PC, new ones come in, a timeout rewinds, and
// then data and the FIN go to the board. FreeTcp comes last, since c is gone after it.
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
            // The board stops sending when the window closes and learns of new room from an
            // acknowledgement. One goes out when a full buffer gets room, and after each send that
            // leaves at least half of it free.
            if (was_full || c.to_host_count <= 32767)
                SendAck(c);
        }
    }
    // The board's end is passed on only after its last byte. Just the sending side is shut, so the
    // PC can still finish its reply.
    if (c.fin_received && c.to_host_count == 0 && !c.host_shut) {
        shutdown(c.sock, SHUT_WR);
        c.host_shut = true;
    }
    // Reading stops when the buffer is full; the rest then waits in the PC's socket, whose own TCP
    // slows the sender.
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
    // After more than 400 ms without progress everything unacknowledged counts as unsent, and the
    // loop below starts again from the first byte. The 21st timeout in a row resets the
    // connection. The unsigned difference stays right when the clock wraps.
    if ((c.in_flight > 0 || (c.fin_sent && !c.fin_acked)) && now - c.last_activity > 400) {
        if (++c.retries > 20)
            return ResetTcp(slot, c.acked);
        c.in_flight = 0;
        // The FIN comes after the data, so it has to be sent again behind the repeated bytes.
        if (c.fin_sent && !c.fin_acked)
            c.fin_sent = false;
        c.last_activity = now;
    }
    // to_board begins at sequence number acked, so in_flight is also the offset of the next byte.
    // With acked 1000, 3000 bytes stored, a window of 4000 and segments of 1440, this sends 1440
    // at 1000, 1440 at 2440 and 120 at 3880. 32 segments a pass keep one connection from filling
    // the queue.
    for (int segments = 0; segments < 32; ++segments) {
        const uint32_t offset = c.in_flight;
        if (offset >= c.board_window || offset >= c.to_board_count)
            break;
        const uint32_t size = std::min({c.to_board_count - offset, c.board_window - offset, c.board_mss,
                                        static_cast<uint32_t>(kSegmentMax)});
        if (size == 0)
            break;
        TcpSegment(c, c.acked + offset, kPsh | kAck, c.to_board + offset, static_cast<int>(size));
        // The timer runs from the oldest unacknowledged segment; later ones must not push it back.
        if (offset == 0)
            c.last_activity = now;
        c.in_flight += size;
    }
    // The FIN waits until every stored byte has been sent. If data is still unacknowledged the
    // timer already runs, so it is started here only for a lone FIN.
    if (c.host_end && c.in_flight == c.to_board_count && !c.fin_sent) {
        TcpSegment(c, c.acked + c.to_board_count, kFin | kAck, nullptr, 0);
        c.fin_sent = true;
        if (c.to_board_count == 0)
            c.last_activity = now;
    }
    if (c.fin_acked && c.fin_received && c.to_host_count == 0)
        FreeTcp(slot);
}

} // namespace

// Speaks as the remote end: its address and port are the source, the board's the destination. The
// checksum stays zero here and is filled in by SendIp.
void TcpSegment(const LanTcpConn& c, uint32_t sequence, uint8_t flags, const uint8_t* data, int length,
                bool mss_option)
{
    uint8_t segment[1480];
    const int header = mss_option ? 24 : 20;
    length = std::min(length, 1480 - header);
    Put16(segment, c.remote_port);
    Put16(segment + 2, c.board_port);
    Put32(segment + 4, sequence);
    // Without the ACK flag, as in an opening SYN, there is nothing to acknowledge and the field is
    // 0.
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

void FreeTcp(int slot)
{
    if (LanTcpConn* c = lan.tcp[slot]) {
        CloseSocket(c->sock);
        std::free(c);
        lan.tcp[slot] = nullptr;
    }
}

int NewTcp()
{
    for (int slot = 0; slot < kTcpSlots; ++slot) {
        if (!lan.tcp[slot]) {
            // Zeroed memory gives empty buffers and cleared flags. The two buffers take 128 KiB,
            // so a connection is allocated only while it is in use.
            auto* c = static_cast<LanTcpConn*>(std::calloc(1, sizeof(LanTcpConn)));
            if (!c)
                return -1;
            // The state is still 0 here. The caller must set it or free the slot before the next
            // ServiceRelays, which would treat 0 as established.
            c->sock = -1;
            // The start number follows the clock, so that a new connection on the same ports does
            // not begin where an old one did.
            c->iss = static_cast<uint32_t>(time_us_64()) * 0x9E3779B1u;
            c->acked = c->iss;
            c->board_mss = 536;
            lan.tcp[slot] = c;
            return slot;
        }
    }
    return -1;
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
        // A reset is not answered with a reset. The acknowledgement covers the segment: its data,
        // and one more for a SYN or FIN.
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
    // The gateway opened this connection towards the board. The reply counts only if it
    // acknowledges exactly iss + 1; anything else but a reset is ignored.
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
    // A repeated SYN means that the SYN-ACK got lost, so it is sent again. While the PC still
    // connects there is nothing to say yet.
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
            // An unsigned difference handles the wrap of sequence numbers, and an old
            // acknowledgement becomes huge and fails the test. The extra 1 is for the FIN: with
            // acked 1000, 500 bytes stored and the FIN sent, 1501 gives an advance of 501, of
            // which 500 are data.
            const uint32_t advance = acknowledgement - c.acked;
            if (advance > 0 && advance <= c.to_board_count + 1) {
                const uint32_t taken = std::min(advance, c.to_board_count);
                std::memmove(c.to_board, c.to_board + taken, c.to_board_count - taken);
                c.to_board_count -= taken;
                // After a timeout in_flight may be smaller than what a late acknowledgement
                // covers, so it stops at 0 instead of wrapping.
                c.in_flight = c.in_flight > taken ? c.in_flight - taken : 0;
                c.acked = acknowledgement;
                c.last_activity = now;
                c.retries = 0;
                if (advance == taken + 1 && c.fin_sent)
                    c.fin_acked = true;
            }
        }
        // Taken from repeated acknowledgements too, since a board that reopens its window may send
        // just that.
        c.board_window = Get16(tcp + 14);
    }
    if (c.state != kEstablished)
        return;
    const auto take_fin = [&] {
        c.fin_received = true;
        c.next_expected += 1;
    };
    if (size > 0) {
        // Data out of order is not kept. The acknowledgement below still goes out and repeats
        // next_expected, so the board sends from there again.
        if (sequence == c.next_expected && !c.fin_received) {
            // What does not fit is left unacknowledged, and the board has to send it again.
            const uint32_t stored = std::min<uint32_t>(size, kBufferSize - c.to_host_count);
            std::memcpy(c.to_host + c.to_host_count, data, stored);
            c.to_host_count += stored;
            c.next_expected += stored;
            // The FIN counts only when all data before it was stored. With 100 bytes at 5000 and
            // room for 40, next_expected is 5040, not 5100, and the FIN waits for the repeat.
            if ((flags & kFin) && sequence + size == c.next_expected)
                take_fin();
        }
        SendAck(c);
    } else if ((flags & kFin) && sequence == c.next_expected && !c.fin_received) {
        take_fin();
        SendAck(c);
    }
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
            // A non-blocking connect reports its end through poll, and SO_ERROR tells whether it
            // succeeded.
            if (ready > 0)
                getsockopt(c->sock, SOL_SOCKET, SO_ERROR, &error, &size);
            if ((ready > 0 && (error || (p.revents & (POLLERR | POLLHUP)))) || now - c->connect_start > 15000) {
                logf_("TCP to port %u: refused or no answer", c->remote_port);
                // The reset acknowledges the SYN, so the board's own connect fails at once instead
                // of running into its timeout.
                TcpReset(c->remote_addr, c->remote_port, c->board_port, 0, c->next_expected);
                FreeTcp(slot);
            } else if (ready > 0 && (p.revents & POLLOUT)) {
                c->state = kSynAckSent;
                c->last_activity = now;
                TcpSegment(*c, c->iss, kSyn | kAck, nullptr, 0, true);
            }
        } else if (c->state == kSynAckSent || c->state == kSynSent) {
            if (now - c->last_activity > 1000) {
                // Six repeats at intervals of a little over a second; the seventh timeout frees
                // the slot without telling the board.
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

} // namespace fw::gateway
