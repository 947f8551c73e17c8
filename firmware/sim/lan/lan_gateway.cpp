// The simulated LAN: frames from the board are answered or relayed onto host sockets, and what the host sockets
// deliver comes back as frames in a queue that the radio drains.

#include "firmware/sim/lan/lan_state.h"

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/sdk/time.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace fw::gateway {

QLN_KEPT_ZEROED Lan lan;

namespace {

QLN_KEPT bool lan_ready = false;

// qln_stop: nothing of the LAN may outlast the library.
void StopLan()
{
    if (!lan_ready)
        return;
    // The client's thread works on the buffers in lan, so it has to end before anything is torn
    // down. This waits for as long as its request takes.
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
    // With -1 the next outside ping tries to open a socket again, also after an earlier failure
    // left -2.
    lan.icmp_sock = -1;
}
const LifecycleHook kStopLan{Lifecycle::Stopped, StopLan};

} // namespace

uint32_t NowMs()
{
    return static_cast<uint32_t>(time_us_64() / 1000);
}

// Runs its body once, however many entry points call it. The -1 values matter because zero would
// be a valid descriptor and a valid network index.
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

// One slot stays unused, so that head equal to tail can only mean empty: at most 511 frames wait.
// Until QueueCommit moves head, a second call returns the same slot again.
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

} // namespace fw::gateway

namespace fw {

using namespace gateway;

// A line is cut at 255 characters. The check of log_on comes first, so a silent log costs no
// formatting.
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
    // The 2 is for the newline and the terminator. A line that does not fit is left out whole, and
    // the text already waiting stays as it is.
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
    // The sender's hardware address is learned from each frame that has a full Ethernet header,
    // and SendIp addresses its unicast frames to it.
    std::memcpy(lan.board_mac, frame + 6, 6);
    const uint16_t type = Get16(frame + 12);
    if (type == 0x0806) {
        if (length < 42 || Get16(frame + 20) != 1)
            return;
        const uint32_t sender = Get32(frame + 28);
        const uint32_t target = Get32(frame + 38);
        // The gateway claims every other address, so all traffic comes to its own MAC. The board's
        // own address gets no answer: a board that probes for it would take a reply as a conflict.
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
        // The asker's MAC and IP, 10 bytes at offset 22, become the target fields of the reply at
        // offset 32.
        std::memcpy(reply + 32, frame + 22, 10);
        QueueCommit(42);
        return;
    }
    if (type != 0x0800 || length < 34)
        return;
    const uint8_t* ip = frame + 14;
    const int header = (ip[0] & 15) * 4;
    const int total = Get16(ip + 2);
    // The IP length may be smaller than the frame, as short frames are padded. The mask 0x3FFF
    // covers the more-fragments bit and the offset, so fragments are dropped while the
    // don't-fragment bit passes.
    if (total > length - 14 || header < 20 || total < header || (Get16(ip + 6) & 0x3FFF))
        return;
    const uint32_t source = Get32(ip + 12);
    const uint32_t destination = Get32(ip + 16);
    // A board with a fixed address never asks DHCP, so its address is learned from its packets,
    // provided that it lies in the LAN's subnet.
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
        // TcpFromBoard reads the fixed 20 bytes of the header without a check of its own.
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
    // A frame longer than the buffer is cut, and its remainder is gone, since the slot is released
    // all the same.
    const int length = std::min<int>(lan.queue_length[lan.tail], capacity);
    std::memcpy(buffer, lan.queue[lan.tail], length);
    lan.tail = (lan.tail + 1) % kQueueSlots;
    return length;
}

void qln_net_poll()
{
    Init();
    const uint32_t now = NowMs();
    // While frames wait, the sockets are serviced at most once a millisecond. With an empty queue
    // each call services them, so that a reply is picked up without delay.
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
        // A binding marked as a forward loses its entry here but its socket stays open; StopLan
        // closes the forwards separately.
        if (b.in_use && !b.forward)
            CloseSocket(b.sock);
        b = {};
    }
    lan.head = lan.tail = 0;
    lan.board_ip = 0;
}

void qln_net_led(int value)
{
    lan.led = value;
}

} // namespace fw

using namespace fw;
using namespace fw::gateway;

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
    // What was read leaves the log and the rest moves to the front with its terminator, so a small
    // buffer can fetch a long log in several calls.
    std::memmove(lan.log, lan.log + length, std::strlen(lan.log + length) + 1);
    return length;
}

int qln_net_zedu_ip()
{
    return static_cast<int>(lan.board_ip);
}

int qln_wl_led()
{
    return lan.led;
}
