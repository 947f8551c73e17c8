// The board's WiFi radio, as the firmware's network code sees it. Here it is simulated: it joins only the networks
// of the host's list and carries lwIP's frames to and from the simulated LAN.
#pragma once

#include "lwip/netif.h"

#include <cstdint>

namespace fw {

inline constexpr int CYW43_ITF_STA = 0;
inline constexpr int CYW43_LINK_DOWN = 0, CYW43_LINK_JOIN = 1, CYW43_LINK_NOIP = 2, CYW43_LINK_UP = 3;
inline constexpr int PICO_OK = 0, PICO_ERROR_TIMEOUT = -2, PICO_ERROR_INVALID_STATE = -5,
                     PICO_ERROR_BADAUTH = -7, PICO_ERROR_CONNECT_FAILED = -8;
inline constexpr uint32_t CYW43_AUTH_OPEN = 0, CYW43_AUTH_WPA2_AES_PSK = 0x400006;

struct cyw43_t {
    uint8_t itf_state; // bit 0: station mode on
    uint8_t initialised;
    uint8_t wifi_scan_state; // 1 running, 2 finished
    struct netif netif[1];
    uint8_t mac[6];
};
extern cyw43_t cyw43_state;

// The record handed to the scan callback, in the radio driver's published layout.
struct cyw43_ev_scan_result_t {
    uint32_t _0[5];
    uint8_t bssid[6];
    uint16_t _1[2];
    uint8_t ssid_len;
    uint8_t ssid[32];
    uint8_t _2;
    uint32_t _3[5];
    uint16_t channel;
    uint16_t _4;
    uint8_t auth_mode;
    uint8_t _5;
    int16_t rssi;
};
static_assert(sizeof(cyw43_ev_scan_result_t) == 92);
using ScanCallback = int (*)(void* env, const cyw43_ev_scan_result_t* result);

int cyw43_arch_init_with_country(uint32_t country);
void cyw43_arch_deinit();
void cyw43_arch_enable_sta_mode();
int cyw43_arch_wifi_connect_timeout_ms(const char* ssid, const char* password, uint32_t auth, uint32_t ms);
int cyw43_wifi_link_status(cyw43_t* self, int itf);
int cyw43_tcpip_link_status(cyw43_t* self, int itf);
int cyw43_wifi_pm(cyw43_t* self, uint32_t mode);
int cyw43_wifi_scan(cyw43_t* self, const void* options, void* env, ScanCallback callback);
void cyw43_arch_gpio_put(unsigned gpio, bool value);
bool cyw43_arch_gpio_get(unsigned gpio);
void cyw43_arch_poll();
inline void cyw43_thread_enter() {}
inline void cyw43_thread_exit() {}
inline void cyw43_ll_deinit(void*) {}
inline void cyw43_set_pio_clkdiv_int_frac8(uint32_t, uint8_t) {}

} // namespace fw
