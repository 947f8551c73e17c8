// The simulated board's OPTION values. The host interpreter's OPTION statement and the device windows change them,
// the settings file keeps them, and a firmware core is set up to match them before each run.
#pragma once

#include <string>
#include <vector>

namespace host {

inline constexpr int kNoPin = -1;
inline constexpr int kDefaultServerTimeoutMs = 5000;

enum class TelnetConsole { Only = -1, Off = 0, On = 1 };

// Pins are GP numbers, or kNoPin.
struct BoardOptions {
    std::string platform;
    std::string autorun = "Off";

    int sys_spi_clk = kNoPin;
    int sys_spi_mosi = kNoPin;
    int sys_spi_miso = kNoPin;

    int sys_i2c_sda = kNoPin;
    int sys_i2c_scl = kNoPin;
    bool sys_i2c_slow = false;

    // The card shares the system SPI bus unless it has a clock pin of its own.
    int sd_cs = kNoPin;
    int sd_clk = kNoPin;
    int sd_mosi = kNoPin;
    int sd_miso = kNoPin;
    bool sd_inserted = true;

    std::string lcd_panel; // empty: none
    std::string lcd_orientation = "LANDSCAPE";
    std::string lcd_cs_pins; // of several panels on one bus, as the user typed them
    int lcd_backlight_pin = kNoPin;
    bool lcd_console = false;          // OPTION LCDPANEL CONSOLE
    std::string lcd_console_arguments; // what followed CONSOLE
    std::string video_mode = "640X480";
    int gui_controls = 0;

    int psram_pin = kNoPin;

    std::string audio; // the arguments of OPTION AUDIO as written
    std::vector<int> audio_pins;

    int gps_tx = kNoPin;
    int gps_rx = kNoPin;
    int gps_baud = 9600;

    std::string keyboard; // the arguments of OPTION KEYBOARD, in upper case
    std::string mouse;    // the arguments of OPTION MOUSE, in upper case

    std::string wifi_ssid = "Quillon";
    std::string wifi_password = "marlbed";
    std::string wifi_host_name; // empty: the board's default
    std::string wifi_ip_address = "192.168.1.50";
    bool wifi_connected = true;
    int tcp_server_port = 0;
    int tcp_server_timeout_ms = kDefaultServerTimeoutMs;
    int udp_server_port = 0;
    int udp_server_timeout_ms = kDefaultServerTimeoutMs;
    TelnetConsole telnet_console = TelnetConsole::Off;
    bool tftp_off = false;
};

inline BoardOptions g_BoardOptions;

} // namespace host
