// WEB on the host interpreter joins and scans the simulated networks.
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::HasSubstr;

TEST(Web, ConnectChecksThePasswordAndScanListsEveryNetwork)
{
    test::HeadlessHost host("NetwrenRP2040");
    SetDefaultSimWifiNetworks();
    const auto error_of = [&](std::string_view program) {
        host.dialogs.clear();
        host.Run(program);
        std::string texts = host.status;
        for (const auto& dialog : host.dialogs)
            texts += dialog.text;
        return texts;
    };
    EXPECT_THAT(error_of("WEB CONNECT \"Quillon\", \"guess\"\n"),
                HasSubstr("WiFi connect failed: wrong password for Quillon"));
    EXPECT_FALSE(g_BoardOptions.wifi_connected);
    EXPECT_THAT(error_of("WEB MQTT CLOSE\n"), HasSubstr("WEB: WiFi is not connected (see the WiFi Sim window)"));

    EXPECT_THAT(host.Run("WEB CONNECT \"Quillon\", \"marlbed\"\nWEB SCAN\n"),
                HasSubstr("Connecting to Quillon\nConnected 192.168.1.50\n"
                          "ssid: Quillon              rssi: -42 chan:  6 sec: 5\n"
                          "ssid: Neighbours WiFi      rssi: -71 chan: 11 sec: 5\n"
                          "ssid: Guest                rssi: -80 chan:  1 sec: 0\n"));
    EXPECT_TRUE(g_BoardOptions.wifi_connected);
    EXPECT_THAT(host.Run("DIM INTEGER a%(40)\nWEB SCAN a%()\nPRINT LLEN(a%())\n"), HasSubstr(" 162\n"));
    EXPECT_THAT(error_of("WEB FETCH\n"), HasSubstr("Unknown WEB command"));
}

} // namespace
} // namespace host
