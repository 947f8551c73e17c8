// The network edition on its simulated LAN: joining the host's networks, and the board's servers reached from the
// PC through port forwards. The peers are started here, on free loopback ports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

template <typename Function>
Function* Export(const char* name)
{
    return reinterpret_cast<Function*>(CoreDriver::Symbol(name));
}

void OfferNetworks(const char* list)
{
    Export<void(const char*)>("qln_wifi_networks")(list);
}

std::string ReadLog()
{
    std::string log;
    char piece[512];
    while (Export<int(char*, int)>("qln_net_log_read")(piece, sizeof piece) > 0)
        log += piece;
    return log;
}

constexpr const char* kTwoNetworks = "Home\tsecret\t-40\t1\nCafe\t\t-70\t11\n";

TEST(Network, JoinsOnlyTheOfferedNetworkWithItsPasswordAndScansThemAll)
{
    REQUIRE_EDITION("webrp2350");
    CoreDriver core("webrp2350", {.start = false});
    OfferNetworks(kTwoNetworks);
    Export<void(int)>("qln_net_log")(1);
    core.Start();

    EXPECT_THAT(core.Type("WEB CONNECT \"Home\",\"wrong\""), HasSubstr("failed to connect."));
    EXPECT_EQ(core.Type("PRINT KX.INFO(WIFI STATUS)"), "-3\n");
    EXPECT_THAT(ReadLog(), HasSubstr("join \"Home\": wrong password"));

    EXPECT_THAT(core.Type("WEB CONNECT \"Home\",\"secret\""), HasSubstr("Connected 192.168.1.42\n"));
    EXPECT_EQ(core.Type("PRINT KX.INFO(IP ADDRESS)"), "192.168.1.42\n");
    EXPECT_EQ(core.Type("PRINT KX.INFO(TCPIP STATUS)"), " 3\n");
    EXPECT_EQ(Export<int()>("qln_net_zedu_ip")(), 0xC0A8012A);
    EXPECT_THAT(ReadLog(), HasSubstr("DHCP: the Zedu is 192.168.1.42"));

    const std::string scan = core.Type("WEB SCAN");
    EXPECT_THAT(scan, HasSubstr("ssid: Home                             rssi:  -40 chan:   1 "
                                "mac: 0a:51:4c:4e:58:00 sec: 5"));
    EXPECT_THAT(scan, HasSubstr("ssid: Cafe                             rssi:  -70 chan:  11 "
                                "mac: 0a:51:4c:4e:58:01 sec: 0"));
}

TEST(Network, ScanIntoAnArrayNeedsRoomForItsLines)
{
    REQUIRE_EDITION("webrp2350");
    CoreDriver core("webrp2350", {.start = false});
    OfferNetworks(kTwoNetworks);
    core.Start();
    EXPECT_THAT(core.Type("DIM INTEGER a%(0): WEB SCAN a%()"), HasSubstr("Array too small"));
    EXPECT_THAT(core.Type("DIM INTEGER b%(12): WEB SCAN b%()"), HasSubstr("Array too small"));
    EXPECT_THAT(core.Type("DIM INTEGER c%(100): WEB SCAN c%(): PRINT LINSTR(c%(), \"Cafe\") > 0"), HasSubstr(" 1\n"));
}

} // namespace
} // namespace test
