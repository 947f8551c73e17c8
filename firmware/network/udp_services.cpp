// The small datagram statements: WEB NTP sets the clock from a time server, WEB PING times ICMP echoes, WEB UDP
// sends datagrams; the UDP server hands what arrives to KX.MESSAGE$ and KX.ADDRESS$.

#include "firmware/network/udp_services.h"

#include "firmware/network/name_lookup.h"
#include "firmware/network/network.h"
#include "firmware/network/radio/cyw43.h"
#include "firmware/network/web_connection.h"

#include "firmware/devices/pins/external_io.h"

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/clock.h"
#include "firmware/system/time/timers.h"

#include "lwip/icmp.h"
#include "lwip/inet_chksum.h"
#include "lwip/ip4_addr.h"
#include "lwip/pbuf.h"
#include "lwip/prot/icmp.h"
#include "lwip/raw.h"
#include "lwip/udp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace fw {

namespace {

constexpr const char* kDefaultNtpServer = "pool.ntp.org";
constexpr uint64_t kNtpToUnixSeconds = 2208988800;
constexpr int64_t kNtpToUnixUs = kNtpToUnixSeconds * 1000000;
constexpr uint16_t kPingId = 0xB2B2;

struct {
    ip_addr_t server;
    udp_pcb* pcb;
    bool done;
} ntp_state;
uint8_t ntp_stamps[16];
uint64_t ntp_sent_us = 0, ntp_recv_us = 0;
bool ntp_bad = false;
int timeadjust = 0;

struct {
    ip_addr_t address;
    bool done;
    bool received;
    uint64_t rtt_us;
    uint64_t sent_us;
    uint16_t sequence;
} pingst;
raw_pcb* ping_pcb = nullptr;

udp_pcb* udppcb = nullptr;
bool UDPreceive = false;
InterruptRoutine UDPinterrupt = nullptr;

// Microseconds since 1900. The stamp's 32 bits of seconds run out on 7 February 2036 and start again at 0: a stamp that
// would fall before 1970, which no clock set from it can mean, is one of the era after that day (up to 2106).
uint64_t ntp_stamp_us(const uint8_t* stamp)
{
    uint64_t seconds = static_cast<uint64_t>(stamp[0]) << 24 | stamp[1] << 16 | stamp[2] << 8 | stamp[3];
    if (seconds < kNtpToUnixSeconds)
        seconds += uint64_t{1} << 32;
    const uint64_t fraction = static_cast<uint64_t>(stamp[4]) << 24 | stamp[5] << 16 | stamp[6] << 8 | stamp[7];
    return seconds * 1000000 + (fraction * 1000000 >> 32);
}

void ntp_recv(void*, udp_pcb*, pbuf* p, const ip_addr_t* address, u16_t port)
{
    uint8_t head[2] = {};
    pbuf_copy_partial(p, head, 2, 0);
    if (ip_addr_cmp(address, &ntp_state.server) && port == 123 && p->tot_len == 48 && (head[0] & 7) == 4 &&
        head[1] != 0) {
        ntp_recv_us = time_us_64();
        pbuf_copy_partial(p, ntp_stamps, 16, 32);
        ntp_state.done = true;
    } else {
        ntp_bad = true;
    }
    pbuf_free(p);
}

void RemoveNtp()
{
    if (ntp_state.pcb)
        udp_remove(ntp_state.pcb);
    ntp_state.pcb = nullptr;
}

void RemovePing()
{
    if (ping_pcb)
        raw_remove(ping_pcb);
    ping_pcb = nullptr;
}

u8_t ping_recv(void*, raw_pcb*, pbuf* p, const ip_addr_t*)
{
    if (p->tot_len <= 27)
        return 0;
    uint8_t echo[8];
    pbuf_copy_partial(p, echo, sizeof echo, 20);
    const uint16_t id = static_cast<uint16_t>(echo[4] << 8 | echo[5]);
    const uint16_t sequence = static_cast<uint16_t>(echo[6] << 8 | echo[7]);
    if (echo[0] != 0 || echo[1] != 0 || id != kPingId || sequence != pingst.sequence)
        return 0;
    pingst.rtt_us = time_us_64() - pingst.sent_us;
    pingst.received = true;
    pbuf_free(p);
    return 1;
}

void Pause(int ms)
{
    Timer4 = ms;
    while (Timer4) {
        cyw43_arch_poll();
        CheckAbort();
    }
}

void udp_recv_func(void*, udp_pcb*, pbuf* p, const ip_addr_t* address, u16_t)
{
    std::memset(messagebuff, 0, sizeof messagebuff);
    const u16_t n = std::min<u16_t>(p->tot_len, 255);
    pbuf_copy_partial(p, messagebuff + 1, n, 0);
    messagebuff[0] = static_cast<uint8_t>(n);
    std::memset(addressbuff, 0, sizeof addressbuff);
    const uint32_t a = ntohl(ip4_addr_get_u32(ip_2_ip4(address)));
    const int length = std::snprintf(reinterpret_cast<char*>(addressbuff + 1), sizeof addressbuff - 1,
                                     "%d.%d.%d.%d", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    addressbuff[0] = static_cast<uint8_t>(length);
    pbuf_free(p);
    UDPreceive = true;
    if (UDPinterrupt)
        IntSignal();
}

// A program's routine goes with the program, however it ended: the next one must not jump to its address.
const IoResetStep kReset{IoResetStage::Network, [] {
    UDPinterrupt = nullptr;
    UDPreceive = false;
}};

void UdpSend(Text text)
{
    const Arguments args(text, 5);
    if (args.size() != 3)
        SyntaxError();
    const char* const name = args.CString(0);
    const ip_addr_t address = ResolveAddress(name, 5000, "Failed to find UDP address", "Failed to find UDP address");
    const int port = static_cast<int>(args.Int(1, 1, 65535));
    const std::string_view data = TempText(args.String(2));
    pbuf* p = pbuf_alloc(PBUF_TRANSPORT, static_cast<u16_t>(data.size()), PBUF_RAM);
    if (!p)
        error("Failed to allocate UDP pbuf");
    pbuf_take(p, data.data(), static_cast<u16_t>(data.size()));
    udp_pcb* pcb = udp_new();
    if (!pcb) {
        pbuf_free(p);
        error("Failed to allocate UDP send pcb");
    }
    ip_set_option(pcb, SOF_BROADCAST);
    const err_t err = udp_sendto(pcb, p, &address, static_cast<u16_t>(port));
    pbuf_free(p);
    udp_remove(pcb);
    if (err != ERR_OK)
        KXPrintf("Failed to send UDP packet! error=%d\r\n", err);
}

} // namespace

void cmd_ntp(Text text)
{
    RemoveNtp();
    ntp_state = {};
    ntp_bad = false;
    const Arguments args(text, 5);
    const double offset = args.Has(0) ? args.Number(0) : 0;
    if (offset < -12 || offset > 14)
        error("Invalid Time Offset");
    timeadjust = static_cast<int>(offset * 3600);
    const char* const server = args.Has(1) ? args.CString(1) : kDefaultNtpServer;
    const int timeout = static_cast<int>(args.Int(2, 0, 100000, 5000));
    ntp_state.server = ResolveAddress(server, timeout, "Failed to find NTP address", "ntp dns request failed");
    if (!optionsuppressstatus)
        KXPrintf("ntp address %s\r\n", ipaddr_ntoa(&ntp_state.server));
    ntp_state.pcb = udp_new_ip_type(IPADDR_TYPE_ANY);
    if (!ntp_state.pcb)
        error("failed to create pcb\n");
    udp_recv(ntp_state.pcb, ntp_recv, nullptr);
    pbuf* p = pbuf_alloc(PBUF_TRANSPORT, 48, PBUF_RAM);
    if (!p) {
        RemoveNtp();
        error("failed to create pcb\n");
    }
    uint8_t request[48] = {0x1B};
    pbuf_take(p, request, sizeof request);
    ntp_sent_us = time_us_64();
    udp_sendto(ntp_state.pcb, p, &ntp_state.server, 123);
    pbuf_free(p);
    Timer4 = timeout;
    while (!ntp_state.done && !ntp_bad && Timer4) {
        cyw43_arch_poll();
        CheckAbort();
        web_async_check_error();
    }
    RemoveNtp();
    if (ntp_bad)
        error("invalid ntp response");
    if (!ntp_state.done)
        error("NTP timeout");
    const auto unset = [](const uint8_t* stamp) {
        return std::all_of(stamp, stamp + 8, [](uint8_t byte) { return byte == 0; });
    };
    // A server that sends no transmit time has told us nothing; one without a receive time is taken to have answered
    // at once.
    if (unset(ntp_stamps + 8))
        error("invalid ntp response");
    const int64_t t3 = static_cast<int64_t>(ntp_stamp_us(ntp_stamps + 8));
    const int64_t t2 = unset(ntp_stamps) ? t3 : static_cast<int64_t>(ntp_stamp_us(ntp_stamps));
    const int64_t delay = static_cast<int64_t>(ntp_recv_us - ntp_sent_us) - (t3 - t2);
    const int64_t half = delay < -1 ? 0 : delay / 2;
    const int64_t now = static_cast<int64_t>(time_us_64());
    const int64_t epoch_us = t3 - kNtpToUnixUs + half + (now - static_cast<int64_t>(ntp_recv_us)) +
                             static_cast<int64_t>(timeadjust) * 1000000;
    const time_t seconds = static_cast<time_t>(epoch_us / 1000000);
    tm fields{};
    gmtime_r(&seconds, &fields);
    if (!optionsuppressstatus)
        KXPrintf("got ntp response: %02d/%02d/%04d %02d:%02d:%02d\r\n", fields.tm_mday, fields.tm_mon + 1,
                 fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec);
    set_time_epoch_us(epoch_us);
    clocktimer = 86400000;
}

void cmd_ping(Text text)
{
    RemovePing();
    const Arguments args(text, 7);
    if (args.size() < 1 || args.size() > 4 || !args.Has(0))
        SyntaxError();
    const char* const name = args.CString(0);
    const int count = static_cast<int>(args.Int(1, 1, 100, 4));
    const int timeout = static_cast<int>(args.Int(2, 100, 10000, 1000));
    double* result = nullptr;
    if (args.Has(3)) {
        const Variable variable = FindWritable(args[3], kTypeFloat);
        if (!variable.IsFloat())
            StandardError(Err::InvalidVariable);
        result = &variable.Float();
    }
    pingst = {};
    pingst.address = ResolveAddress(name, 5000, "Failed to resolve address", "ping dns request failed");
    ping_pcb = raw_new(IP_PROTO_ICMP);
    if (!ping_pcb)
        error("failed to create pcb");
    raw_recv(ping_pcb, ping_recv, nullptr);
    raw_bind(ping_pcb, IP_ADDR_ANY);
    char shown[IPADDR_STRLEN_MAX];
    ipaddr_ntoa_r(&pingst.address, shown, sizeof shown);
    int replies = 0;
    uint64_t total_us = 0;
    for (int i = 0; i < count; ++i) {
        ++pingst.sequence;
        pingst.received = false;
        uint8_t echo[40] = {ICMP_ECHO, 0, 0, 0, kPingId >> 8, kPingId & 255,
                            static_cast<uint8_t>(pingst.sequence >> 8), static_cast<uint8_t>(pingst.sequence)};
        for (int k = 0; k < 32; ++k)
            echo[8 + k] = static_cast<uint8_t>(k);
        const u16_t sum = inet_chksum(echo, sizeof echo);
        std::memcpy(echo + 2, &sum, 2);
        pbuf* p = pbuf_alloc(PBUF_IP, sizeof echo, PBUF_RAM);
        if (p) {
            pbuf_take(p, echo, sizeof echo);
            pingst.sent_us = time_us_64();
            raw_sendto(ping_pcb, p, &pingst.address);
            pbuf_free(p);
        }
        Timer4 = timeout;
        while (!pingst.received && Timer4) {
            cyw43_arch_poll();
            CheckAbort();
        }
        if (pingst.received) {
            ++replies;
            total_us += pingst.rtt_us;
            if (!optionsuppressstatus)
                KXPrintf("Reply from %s: seq=%d time=%u.%03ums\r\n", shown, pingst.sequence,
                         static_cast<unsigned>(pingst.rtt_us / 1000), static_cast<unsigned>(pingst.rtt_us % 1000));
        } else if (!optionsuppressstatus) {
            KXPrintf("Request timed out: seq=%d\r\n", pingst.sequence);
        }
        if (i + 1 < count)
            Pause(250);
    }
    RemovePing();
    if (!optionsuppressstatus) {
        if (replies == 0) {
            KXPrintf("Ping statistics for %s: sent=%d received=0\r\n", shown, count);
        } else {
            const uint64_t average = total_us / replies;
            KXPrintf("Ping statistics for %s: sent=%d received=%d lost=%d average=%u.%03ums\r\n", shown, count, replies,
                     count - replies, static_cast<unsigned>(average / 1000), static_cast<unsigned>(average % 1000));
        }
    }
    if (result)
        *result = replies ? static_cast<double>(total_us) / replies / 1000 : -1;
}

void cmd_udp(Text text)
{
    if (Text rest = checkstring(text, "SEND"))
        return UdpSend(rest);
    if (Text rest = checkstring(text, "INTERRUPT")) {
        const Arguments args(rest, 1);
        if (args.size() != 1 || !args.Has(0))
            SyntaxError();
        const Text target = args[0];
        UDPinterrupt = (*target == '0' && !target[1]) ? nullptr : GetIntAddress(target);
        if (UDPinterrupt)
            IntSignal();
        UDPreceive = false;
        return;
    }
    SyntaxError();
}

void open_udp_server()
{
    if (udppcb || !Option.UDP_PORT)
        return;
    udppcb = udp_new();
    if (!udppcb) {
        KXPrintf("Failed to allocate UDP server pcb\r\n");
        return;
    }
    ip_set_option(udppcb, SOF_BROADCAST);
    if (WIFIconnected && !optionsuppressstatus)
        KXPrintf("Starting UDP server at %s on port %d\r\n", BoardIpAddress(), Option.UDP_PORT);
    if (udp_bind(udppcb, IP_ANY_TYPE, Option.UDP_PORT) != ERR_OK) {
        KXPrintf("Failed to bind the UDP server port\r\n");
        udp_remove(udppcb);
        udppcb = nullptr;
        return;
    }
    udp_recv(udppcb, udp_recv_func, nullptr);
}

InterruptRoutine UdpInterruptDue()
{
    return TakeFlaggedRoutine(UDPinterrupt, UDPreceive);
}

} // namespace fw
