// Keeps the simulated board's OPTION values from one session to the next, as a real board's flash would.
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/toolkit/feature.h"

#include <cstdlib>

namespace host {
namespace {

constexpr size_t kMostAudioPins = 8;

bool IsPin(int gp)
{
    return gp >= 0 && gp < kGpPinCount;
}

// A bus is of use only with all of its pins.
void ClearUnlessAllArePins(std::initializer_list<int*> pins)
{
    if (std::ranges::all_of(pins, [](const int* gp) { return IsPin(*gp); }))
        return;
    for (int* gp : pins)
        *gp = kNoPin;
}

void DropImpossiblePins(BoardOptions& options)
{
    ClearUnlessAllArePins({&options.sys_spi_clk, &options.sys_spi_mosi, &options.sys_spi_miso});
    ClearUnlessAllArePins({&options.sys_i2c_sda, &options.sys_i2c_scl});
    ClearUnlessAllArePins({&options.gps_tx, &options.gps_rx});
    ClearUnlessAllArePins({&options.lcd_backlight_pin});
    ClearUnlessAllArePins({&options.psram_pin});
    if (!IsPin(options.sd_cs) || (options.sd_clk < 0 && options.sys_spi_clk < 0))
        options.sd_cs = kNoPin;
    if (options.sd_cs == kNoPin)
        options.sd_clk = kNoPin;
    ClearUnlessAllArePins({&options.sd_clk, &options.sd_mosi, &options.sd_miso});
}

// Every number is followed by a comma.
void BindAudioPins(ui::SettingsGroup& group, BoardOptions& options)
{
    if (const auto text = group.Read("AudioPins"); text && !options.audio.empty()) {
        std::vector<std::string> fields = common::Split(*text, ',');
        fields.resize(std::min(fields.size() - 1, kMostAudioPins));
        for (const std::string& field : fields) {
            if (const int gp = std::atoi(field.c_str()); IsPin(gp))
                options.audio_pins.push_back(gp);
        }
    }
    std::string text;
    for (const int gp : options.audio_pins)
        text += std::to_string(gp) + ',';
    group.Write("AudioPins", text);
}

void BindNetworkOptions(ui::SettingsGroup& group, BoardOptions& options)
{
    group.Bind("Connected", options.wifi_connected)
        .Bind("SSID", options.wifi_ssid)
        .Bind("TcpServerPort", options.tcp_server_port)
        .Bind("TcpServerTime", options.tcp_server_timeout_ms)
        .Bind("UdpServerPort", options.udp_server_port)
        .Bind("UdpServerTime", options.udp_server_timeout_ms)
        .Bind("TelnetConsole", options.telnet_console, TelnetConsole::Only, TelnetConsole::On)
        .Bind("TftpOff", options.tftp_off)
        .BindSecret("WifiPassword", options.wifi_password);
}

// The simulated networks: Count first; a missing or impossible count means the built-in three.
void BindSimWifiNetworks(ui::SettingsGroup& group, bool reading)
{
    int count = static_cast<int>(g_SimWifiNetworks.size());
    if (reading) {
        const std::optional<std::string> stored = group.Read("Count");
        count = stored ? std::atoi(stored->c_str()) : -1;
        if (count < 0 || count > kMaxSimWifiNetworks) {
            SetDefaultSimWifiNetworks();
            count = 0;
        } else {
            g_SimWifiNetworks.assign(count, {});
        }
    } else {
        group.Bind("Count", count);
    }
    for (int i = 0; i < count; ++i) {
        SimWifiNetwork& network = g_SimWifiNetworks[i];
        const std::string n = std::to_string(i);
        group.Bind("Name" + n, network.name)
            .BindSecret("Password" + n, network.password)
            .Bind("Channel" + n, network.channel)
            .Bind("Security" + n, network.security)
            .Bind("Signal" + n, network.signal);
    }
    group.Bind("IP", g_BoardOptions.wifi_ip_address)
        .Bind("Gateway", g_SimWifi.gateway)
        .Bind("ConnectedSignal", g_SimWifi.connected_signal)
        .Bind("NTPTime", g_SimWifi.ntp_time);
}

void BindHardwareOptions(ui::SettingsGroup& group, BoardOptions& options)
{
    group.Bind("LcdPanel", options.lcd_panel)
        .Bind("GpsTx", options.gps_tx)
        .Bind("GpsRx", options.gps_rx)
        .Bind("GpsBaud", options.gps_baud)
        .Bind("AudioOption", options.audio)
        .Bind("SysI2cSda", options.sys_i2c_sda)
        .Bind("SysI2cScl", options.sys_i2c_scl)
        .Bind("GuiControls", options.gui_controls)
        .Bind("PsramPin", options.psram_pin)
        .Bind("SysI2cSlow", options.sys_i2c_slow)
        .Bind("Platform", options.platform)
        .Bind("SysSpiClk", options.sys_spi_clk)
        .Bind("SysSpiMosi", options.sys_spi_mosi)
        .Bind("SysSpiMiso", options.sys_spi_miso)
        .Bind("SdCs", options.sd_cs)
        .Bind("SdClk", options.sd_clk)
        .Bind("SdMosi", options.sd_mosi)
        .Bind("SdMiso", options.sd_miso)
        .Bind("SdInserted", options.sd_inserted)
        .Bind("LcdCsPins", options.lcd_cs_pins)
        .Bind("LcdBlPin", options.lcd_backlight_pin);
    BindAudioPins(group, options);
    group.Bind("LcdOrientation", options.lcd_orientation);
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Options").Bind("Autorun", g_BoardOptions.autorun);
    ui::SettingsGroup group = settings.Group("WiFiSim");
    BindSimWifiNetworks(group, settings.IsReading());
    BindNetworkOptions(group, g_BoardOptions);
    BindHardwareOptions(group, g_BoardOptions);
    if (settings.IsReading())
        DropImpossiblePins(g_BoardOptions);
}

const ui::Feature kFeature({.settings = BindSettings});

} // namespace
} // namespace host
