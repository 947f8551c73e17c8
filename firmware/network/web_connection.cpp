// The firmware's WiFi layer: the WiFi options, the join at start-up and on request, the LED heartbeat, the network
// pump and the WEB statement with its scan.

#include "firmware/network/web_connection.h"
#include "firmware/network/mqtt.h"
#include "firmware/network/network.h"
#include "firmware/network/radio/cyw43.h"
#include "firmware/network/radio/radio_poll.h"
#include "firmware/network/tcp_client.h"
#include "firmware/network/tcp_server.h"
#include "firmware/network/udp_services.h"

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/text/long_string.h"
#include "firmware/system/time/timers.h"

#include "lwip/dhcp.h"
#include "lwip/dns.h"
#include "lwip/ip4_addr.h"
#include "lwip/netif.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <strings.h>
#include <type_traits>

namespace fw {

namespace {

constexpr const char* kCountries[] = {"XX", "AU", "AT", "BE", "BR", "CA", "CL", "CN", "CO", "CZ", "DK", "EE", "FI",
                                      "FR", "DE", "GR", "HK", "HU", "IS", "IN", "IL", "IT", "JP", "KE", "LV", "LI",
                                      "LT", "LU", "MY", "MT", "MX", "NL", "NZ", "NG", "NO", "PE", "PH", "PL", "PT",
                                      "SG", "SK", "SI", "ZA", "KR", "ES", "SE", "CH", "TW", "TH", "TR", "GB", "US"};
constexpr int kCountryCount = sizeof kCountries / sizeof kCountries[0];

bool startupcomplete = false;
int LastWifiErr = 0;
bool web_async_error_set = false;
char web_async_error_msg[256];

// One WEB SCAN: the SSIDs already listed and, with an array, the text gathered.
struct ScanState {
    static constexpr int kMaxNames = 100;
    char names[kMaxNames][33];
    int count = 0;
    bool listing = true; // false once the array is full: the rest of this scan is ignored
    std::optional<LongString> destination;
};
// In temporary memory for the length of a scan, which an error may end by a long jump.
static_assert(std::is_trivially_destructible_v<ScanState>);
ScanState* scan_dups = nullptr;

int testcount = 0;
uint64_t lastusec = 0;
uint64_t nexthousekeeping = 0;
uint64_t lastheartmsec = 0;
int lastonoff = 0;

netif& Station()
{
    return cyw43_state.netif[CYW43_ITF_STA];
}

int scan_result(void*, const cyw43_ev_scan_result_t* result)
{
    Timer4 = 5000;
    ScanState* scan = scan_dups;
    if (!scan || !scan->listing || !result)
        return 0;
    char ssid[33] = {};
    std::memcpy(ssid, result->ssid, std::min<int>(result->ssid_len, 32));
    for (int i = 0; i < scan->count; ++i) {
        if (std::strcmp(scan->names[i], ssid) == 0)
            return 0;
    }
    if (scan->count < ScanState::kMaxNames)
        std::memcpy(scan->names[scan->count++], ssid, sizeof ssid);
    char line[160];
    const uint8_t* m = result->bssid;
    std::snprintf(line, sizeof line, "ssid: %-32s rssi: %4d chan: %3d mac: %02x:%02x:%02x:%02x:%02x:%02x sec: %u\r\n",
                  ssid, result->rssi, result->channel, m[0], m[1], m[2], m[3], m[4], m[5], result->auth_mode);
    if (!scan->destination) {
        KXPrintf("%s", line);
    } else if (scan->destination->size() + static_cast<int>(std::strlen(line)) < scan->destination->capacity()) {
        scan->destination->Append(line);
    } else {
        scan->listing = false;
        web_async_set_error("Array too small");
    }
    return 0;
}

void WebScan(Text argument)
{
    std::optional<LongString> destination;
    if (*argument) {
        destination = GetWritableLongString(argument);
        if (destination->capacity() < 8)
            error("Array too small");
        destination->Resize(0);
    }
    ScanState* const scan = new (GetTempMemory(sizeof(ScanState))) ScanState{};
    scan->destination = destination;
    scan_dups = scan;
    KXPrintf("\nPerforming wifi scan\r\n");
    WebScanActive = true;
    if (const int refused = cyw43_wifi_scan(&cyw43_state, nullptr, nullptr, scan_result)) {
        KXPrintf("Failed to start scan: %d\r\n", refused);
    } else {
        Timer4 = 500;
        while (Timer4)
            ProcessWebPump(0);
    }
    WebScanActive = false;
    scan_dups = nullptr;
    web_async_check_error();
}

bool ValidAddress(std::string_view text)
{
    ip4_addr_t address;
    char copy[16] = {};
    if (text.size() >= sizeof copy)
        return false;
    text.copy(copy, text.size());
    return ip4addr_aton(copy, &address);
}

void CopyOption(char* field, size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

void web_async_set_error(const char* message)
{
    if (web_async_error_set)
        return;
    std::snprintf(web_async_error_msg, sizeof web_async_error_msg, "%s", message);
    web_async_error_set = true;
}

void web_async_check_error()
{
    if (!web_async_error_set || RadioPolling())
        return;
    web_async_error_set = false;
    char message[sizeof web_async_error_msg];
    std::memcpy(message, web_async_error_msg, sizeof message);
    error("$", message);
}

int wifi_country_from_string(const char* text)
{
    if (!text || !*text || strcasecmp(text, "WW") == 0)
        return 0;
    for (int i = 0; i < kCountryCount; ++i) {
        if (strcasecmp(text, kCountries[i]) == 0)
            return i;
    }
    return -1;
}

unsigned wifi_country_to_cyw43(int index)
{
    const char* code = WifiCountryName(index);
    return static_cast<uint32_t>(code[0]) | static_cast<uint32_t>(code[1]) << 8;
}

const char* WifiCountryName(int index)
{
    return index >= 0 && index < kCountryCount ? kCountries[index] : "XX";
}

void StoreWifiOptions(const uint8_t* text)
{
    const Arguments args(text, 13);
    const int count = args.size();
    if (count != 2 && count != 3 && count != 4 && count != 6 && count != 7)
        SyntaxError();
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    const std::string_view ssid = TempText(args.String(0));
    const std::string_view password = TempText(args.String(1));
    if (ssid.size() > 63)
        error("SSID too long, max 63 chars");
    if (password.size() > 63)
        error("Password too long, max 63 chars");
    const bool static_address = count >= 6;
    std::string_view ip, mask, gateway;
    if (static_address) {
        ip = TempText(args.String(3)), mask = TempText(args.String(4)), gateway = TempText(args.String(5));
        if (!ValidAddress(ip))
            error("Invalid IP address");
        if (!ValidAddress(mask))
            error("Invalid mask address");
        if (!ValidAddress(gateway))
            error("Invalid gateway address");
    }
    std::string_view hostname = count >= 3 ? TempText(args.String(2)) : std::string_view();
    if (hostname.size() > 27)
        error("Hostname too long, max % chars", 27);
    char made_up[48];
    if (hostname.empty()) {
        char id[40];
        zedu_get_unique_board_id_string(id, sizeof id);
        std::snprintf(made_up, sizeof made_up, "ZEDU%s", id);
        hostname = made_up;
    }
    int country = -1;
    if (count == 4 || count == 7) {
        const char* const code = args.CString(count - 1);
        country = wifi_country_from_string(code);
        if (country < 0)
            error("Invalid WiFi country code");
    }
    CopyOption(Option.SSID, sizeof Option.SSID, ssid);
    CopyOption(Option.PASSWORD, sizeof Option.PASSWORD, password);
    CopyOption(Option.ipaddress, sizeof Option.ipaddress, ip);
    CopyOption(Option.mask, sizeof Option.mask, mask);
    CopyOption(Option.gateway, sizeof Option.gateway, gateway);
    CopyOption(Option.hostname, sizeof Option.hostname, hostname);
    if (country >= 0)
        Option.wifi_country_code = static_cast<uint8_t>(country);
    SaveOptions();
}

void WebConnect()
{
    if (!Option.SSID[0]) {
        cyw43_arch_enable_sta_mode();
        cyw43_wifi_pm(&cyw43_state, 0);
        return;
    }
    cyw43_arch_enable_sta_mode();
    if (Option.ipaddress[0]) {
        ip4_addr_t ip, mask, gateway;
        ip4addr_aton(Option.ipaddress, &ip);
        ip4addr_aton(Option.mask, &mask);
        ip4addr_aton(Option.gateway, &gateway);
        dhcp_stop(&Station());
        netif_set_addr(&Station(), &ip, &mask, &gateway);
        // A static address gets no DNS server from DHCP: the gateway answers names.
        dns_setserver(0, &gateway);
    }
    if (Option.hostname[0]) {
        KXPrintf("%s", Option.hostname);
        netif_set_hostname(&Station(), Option.hostname);
    }
    cyw43_wifi_pm(&cyw43_state, 0);
    KXPrintf(" connecting to WiFi...\r\n");
    const uint32_t auth = Option.PASSWORD[0] ? CYW43_AUTH_WPA2_AES_PSK : CYW43_AUTH_OPEN;
    int result = PICO_ERROR_CONNECT_FAILED;
    for (int attempt = 0; attempt < 3 && result == PICO_ERROR_CONNECT_FAILED; ++attempt) {
        if (attempt > 0) {
            for (int i = 0; i < 100; ++i) {
                cyw43_arch_poll();
                sleep_ms(10);
            }
        }
        result = cyw43_arch_wifi_connect_timeout_ms(Option.SSID, Option.PASSWORD, auth, 30000);
    }
    if (result != PICO_OK) {
        KXPrintf("failed to connect.\r\n");
        WIFIconnected = false;
        const int status = cyw43_wifi_link_status(&cyw43_state, CYW43_ITF_STA);
        LastWifiErr = result == PICO_ERROR_BADAUTH ? -3 : (status < 0 ? status : -1);
    } else {
        char address[16];
        ip4addr_ntoa_r(netif_ip4_addr(&Station()), address, sizeof address);
        KXPrintf("Connected %s\r\n", address);
        WIFIconnected = true;
        LastWifiErr = 0;
        StartNetworkServers();
    }
    cyw43_wifi_pm(&cyw43_state, 0);
}

void ProcessWebPump(int flag)
{
    if (!startupcomplete || !(WIFIconnected || WebScanActive) || RadioPolling())
        return;
    const uint64_t now = time_us_64();
    if (testcount == 0 || now > lastusec) {
        cyw43_arch_poll();
        testcount = 0;
        lastusec = now + 1000;
    }
    if (WebScanActive)
        return;
    web_async_check_error();
    testcount = (testcount + 1) % 100;
    if (now >= nexthousekeeping) {
        nexthousekeeping = now + 1000;
        NetworkHousekeeping(flag);
    }
}

void WebHeartbeatStep()
{
    if (!startupcomplete || WebInCallback)
        return;
    if (Option.NoHeartbeat) {
        if (lastonoff != 2) {
            if (cyw43_arch_gpio_get(0))
                cyw43_arch_gpio_put(0, false);
            lastonoff = 2;
        }
        return;
    }
    if (lastonoff == 2)
        lastonoff = 0;
    const uint64_t now = time_us_64();
    if (now - lastheartmsec > (WIFIconnected ? 500000u : 1000000u)) {
        cyw43_arch_gpio_put(0, lastonoff != 0);
        lastonoff ^= 1;
        lastheartmsec = now;
    }
}

void StartRadioStep()
{
    cyw43_arch_init_with_country(wifi_country_to_cyw43(Option.wifi_country_code));
    startupcomplete = true;
    WebConnect();
}

const char* BoardIpAddress()
{
    static char address[16];
    ip4addr_ntoa_r(netif_ip4_addr(&Station()), address, sizeof address);
    return address;
}

int TcpIpStatus()
{
    return cyw43_tcpip_link_status(&cyw43_state, CYW43_ITF_STA);
}

int WifiStatus()
{
    return WIFIconnected ? cyw43_wifi_link_status(&cyw43_state, CYW43_ITF_STA) : LastWifiErr;
}

void cmd_web()
{
    if (!startupcomplete)
        error("WiFi radio not running");
    if (Text rest = checkstring(cmdline, "CONNECT")) {
        if (*rest) {
            StoreWifiOptions(rest);
            WebConnect();
        } else if (cyw43_wifi_link_status(&cyw43_state, CYW43_ITF_STA) < 0) {
            WebConnect();
        }
        return;
    }
    if (Text rest = checkstring(cmdline, "SCAN"))
        return WebScan(rest);
    if (!WIFIconnected || cyw43_tcpip_link_status(&cyw43_state, CYW43_ITF_STA) != CYW43_LINK_UP)
        error("WIFI not connected");
    if (Text rest = checkstring(cmdline, "NTP"))
        return cmd_ntp(rest);
    if (Text rest = checkstring(cmdline, "PING"))
        return cmd_ping(rest);
    if (Text rest = checkstring(cmdline, "UDP"))
        return cmd_udp(rest);
    if (cmd_mqtt(cmdline) || cmd_tcpclient(cmdline) || cmd_tcpserver(cmdline) || cmd_tls(cmdline))
        return;
    SyntaxError();
}

} // namespace fw
