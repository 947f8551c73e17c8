// The simulated radio: station mode, joins against the host's list, scans, the LED on radio GPIO 0, and lwIP's
// clock and link to the simulated LAN.

#include "firmware/network/radio/cyw43.h"

#include "firmware/network/radio/radio_poll.h"
#include "firmware/sim/lan/lan_gateway.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"

#include "lwip/dhcp.h"
#include "lwip/etharp.h"
#include "lwip/init.h"
#include "lwip/pbuf.h"
#include "lwip/timeouts.h"
#include "netif/ethernet.h"

#include <climits>
#include <cstring>

namespace fw {

cyw43_t cyw43_state;

namespace {

constexpr uint8_t kMac[6] = {0x28, 0xCD, 0xC1, 0x0A, 0x51, 0x4D};
constexpr int kFrameCapacity = 1600;

bool s_joined = false;
int s_join_err = 0;
bool s_lwip_up = false;
bool s_led = false;
int s_scan_left = -1;
ScanCallback s_scan_cb = nullptr;
void* s_scan_env = nullptr;
uint8_t s_frame[kFrameCapacity];
int s_poll_depth = 0;

netif& Station()
{
    return cyw43_state.netif[CYW43_ITF_STA];
}

bool StationOn()
{
    return cyw43_state.itf_state & 1;
}

err_t qln_linkoutput(netif*, pbuf* p)
{
    const int length = pbuf_copy_partial(p, s_frame, kFrameCapacity, 0);
    if (s_joined)
        qln_net_from_zedu(s_frame, length);
    return ERR_OK;
}

err_t qln_netif_init(netif* n)
{
    n->name[0] = 'w';
    n->name[1] = 'l';
    if (!netif_get_hostname(n))
        netif_set_hostname(n, "Netwren");
    n->mtu = 1500;
    n->hwaddr_len = 6;
    std::memcpy(n->hwaddr, kMac, 6);
    n->flags = NETIF_FLAG_BROADCAST | NETIF_FLAG_ETHARP | NETIF_FLAG_ETHERNET | NETIF_FLAG_IGMP;
    n->output = etharp_output;
    n->linkoutput = qln_linkoutput;
    return ERR_OK;
}

bool Addressed()
{
    const netif& n = Station();
    return netif_is_up(&n) && netif_is_link_up(&n) && !ip4_addr_isany_val(*netif_ip4_addr(&n));
}

void Joined()
{
    s_joined = true;
    netif_set_link_up(&Station());
    if (ip4_addr_isany_val(*netif_ip4_addr(&Station())))
        dhcp_start(&Station());
}

int Join(const char* ssid, const char* password)
{
    s_join_err = qln_net_join(ssid, password);
    if (s_join_err == 0)
        Joined();
    return s_join_err;
}

void Wait()
{
    cyw43_arch_poll();
    sleep_ms(1);
}

int connect_until(const char* ssid, const char* password, uint64_t deadline)
{
    if (!StationOn())
        return PICO_ERROR_INVALID_STATE;
    Join(ssid, password);
    for (;;) {
        const bool late = time_us_64() >= deadline;
        if (s_join_err == -2) {
            if (!StationOn())
                return PICO_ERROR_INVALID_STATE;
            if (late)
                return PICO_ERROR_TIMEOUT;
            if (Join(ssid, password) != 0) {
                Wait();
                continue;
            }
        }
        if ((s_join_err == 0 || s_join_err == 1) && s_joined && Addressed()) {
            if (late)
                return PICO_ERROR_TIMEOUT;
            Wait();
            return PICO_OK;
        }
        if (s_join_err == -3) {
            if (late)
                return PICO_ERROR_TIMEOUT;
            Wait();
            return PICO_ERROR_BADAUTH;
        }
        if (late)
            return PICO_ERROR_TIMEOUT;
        Wait();
    }
}

void DeliverScanResult()
{
    const int count = qln_net_scan_count();
    if (s_scan_left > 0) {
        const int index = count - s_scan_left;
        LanScanEntry entry{"", -60, 6, 0};
        qln_net_scan_get(index, entry);
        cyw43_ev_scan_result_t result{};
        const uint8_t bssid[6] = {0x0A, 0x51, 0x4C, 0x4E, 0x58, static_cast<uint8_t>(index)};
        std::memcpy(result.bssid, bssid, 6);
        const size_t length = std::strlen(entry.ssid);
        result.ssid_len = static_cast<uint8_t>(length);
        std::memcpy(result.ssid, entry.ssid, length);
        result.channel = static_cast<uint16_t>(entry.channel);
        result.auth_mode = static_cast<uint8_t>(entry.security);
        result.rssi = static_cast<int16_t>(entry.signal);
        if (s_scan_cb)
            s_scan_cb(s_scan_env, &result);
        --s_scan_left;
    }
    if (s_scan_left == 0) {
        s_scan_left = -1;
        cyw43_state.wifi_scan_state = 2;
    }
}

} // namespace

bool RadioPolling()
{
    return s_poll_depth > 0;
}

int cyw43_arch_init_with_country(uint32_t)
{
    if (!s_lwip_up) {
        lwip_init();
        s_lwip_up = true;
    }
    qln_net_reset();
    s_joined = false;
    std::memset(&cyw43_state, 0, sizeof cyw43_state);
    s_join_err = 0;
    std::memcpy(cyw43_state.mac, kMac, 6);
    cyw43_state.initialised = 1;
    s_scan_left = -1;
    return 0;
}

void cyw43_arch_deinit()
{
    if (StationOn()) {
        dhcp_stop(&Station());
        netif_remove(&Station());
    }
    cyw43_state.itf_state = 0;
    cyw43_state.initialised = 0;
    s_joined = false;
    qln_net_reset();
}

void cyw43_arch_enable_sta_mode()
{
    if (StationOn())
        return;
    netif_add(&Station(), IP4_ADDR_ANY4, IP4_ADDR_ANY4, IP4_ADDR_ANY4, nullptr, qln_netif_init, ethernet_input);
    netif_set_default(&Station());
    netif_set_up(&Station());
    cyw43_state.itf_state |= 1;
}

int cyw43_arch_wifi_connect_timeout_ms(const char* ssid, const char* password, uint32_t, uint32_t ms)
{
    const uint64_t now = time_us_64();
    const uint64_t span = static_cast<uint64_t>(ms) * 1000;
    const uint64_t deadline = now > static_cast<uint64_t>(LLONG_MAX) - span ? LLONG_MAX : now + span;
    return connect_until(ssid, password, deadline);
}

int cyw43_wifi_link_status(cyw43_t*, int itf)
{
    if (itf != CYW43_ITF_STA)
        return 0;
    return s_join_err ? s_join_err : (s_joined ? 1 : 0);
}

int cyw43_tcpip_link_status(cyw43_t*, int itf)
{
    if (itf != CYW43_ITF_STA)
        return CYW43_LINK_DOWN;
    if (s_join_err != 0 && s_join_err != 1)
        return s_join_err;
    if (!s_joined)
        return CYW43_LINK_DOWN;
    const netif& n = Station();
    if (!netif_is_up(&n) || !netif_is_link_up(&n))
        return CYW43_LINK_JOIN;
    return ip4_addr_isany_val(*netif_ip4_addr(&n)) ? CYW43_LINK_NOIP : CYW43_LINK_UP;
}

int cyw43_wifi_pm(cyw43_t*, uint32_t)
{
    return 0;
}

int cyw43_wifi_scan(cyw43_t*, const void*, void* env, ScanCallback callback)
{
    s_scan_cb = callback;
    s_scan_env = env;
    s_scan_left = qln_net_scan_count();
    cyw43_state.wifi_scan_state = 1;
    return 0;
}

void cyw43_arch_gpio_put(unsigned gpio, bool value)
{
    if (gpio != 0)
        return;
    s_led = value;
    qln_net_led(value);
}

bool cyw43_arch_gpio_get(unsigned gpio)
{
    return gpio == 0 ? s_led : gpio == 2;
}

// The heartbeat of the whole stack. lwIP's callbacks print, and printing runs the pump again: the guard keeps lwIP
// from being entered twice.
void cyw43_arch_poll()
{
    if (s_poll_depth > 0)
        return;
    ++s_poll_depth;
    qln_net_poll();
    for (int i = 0; i < 64; ++i) {
        const int length = qln_net_to_zedu(s_frame, kFrameCapacity);
        if (length == 0)
            break;
        netif& n = Station();
        if (!s_joined || !StationOn() || !netif_is_up(&n))
            continue;
        pbuf* p = pbuf_alloc(PBUF_RAW, static_cast<u16_t>(length), PBUF_POOL);
        if (!p)
            break;
        pbuf_take(p, s_frame, static_cast<u16_t>(length));
        if (n.input(p, &n) != ERR_OK)
            pbuf_free(p);
    }
    if (cyw43_state.wifi_scan_state == 1)
        DeliverScanResult();
    if (s_lwip_up)
        sys_check_timeouts();
    --s_poll_depth;
}

} // namespace fw

// lwIP's port: its clock, its protection (lwIP runs on the firmware thread alone) and its random numbers.
extern "C" {
u32_t sys_now()
{
    return static_cast<u32_t>(fw::time_us_64() / 1000);
}
sys_prot_t sys_arch_protect()
{
    return 0;
}
void sys_arch_unprotect(sys_prot_t) {}
uint32_t lwip_firmware_random()
{
    return static_cast<uint32_t>(fw::get_rand_64());
}
void lwip_firmware_assert(const char*, const char*, int) {}
}
