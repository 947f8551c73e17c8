// WEB on the host interpreter: the simulated networks, the MQTT broker of the Network Messages window, the program's
// web server as the Web Browser window asks it, the TCP client, UDP and NTP.
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/functions/dates.h"
#include "host/interpreter/network/network_messages.h"
#include "host/interpreter/network/web_exchange.h"
#include "platform/clock.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Runs small BASIC programs against simulated WiFi, MQTT, TCP, UDP and NTP, and compares their
// output with the logs and the browser's state. ErrorOf serves programs that should fail, and
// RunWith those that need something from outside while they wait. The simulated network lives in
// globals, which the constructor resets before each test. Within one test they carry over from run
// to run, so the order of the steps matters.
class WebTest : public testing::Test {
protected:
    WebTest()
    {
        SetDefaultSimWifiNetworks();
        g_BoardOptions.wifi_connected = true;
        // Clears the signal, packet loss and NTP time that an earlier test may have set.
        g_SimWifi = {};
    }

    // The messages of the run's end and of its dialogs, which hold any error.
    std::string ErrorOf(std::string_view program)
    {
        // Without this, an error from an earlier run could satisfy the check of this one.
        host.dialogs.clear();
        host.Run(program);
        std::string texts = host.status;
        for (const auto& dialog : host.dialogs)
            texts += dialog.text;
        return texts;
    }

    // Runs the program, and once it waits does what the user would in a window.
    std::string RunWith(std::string_view program, std::function<void()> user)
    {
        // The handler stays installed after the run, so `done` also keeps a later run from
        // repeating an action already taken.
        host.on_events = [&, user = std::move(user), done = false]() mutable {
            // Acting only once the program sleeps lets the statements before its PAUSE, such as a
            // SUBSCRIBE, take effect first. A program that never pauses never gets the action.
            if (!done && g_RunState == RunState::Sleeping) {
                done = true;
                user();
            }
        };
        return host.Run(program);
    }

    test::HeadlessHost host{"NetwrenRP2040"};
};

TEST_F(WebTest, ConnectChecksThePasswordAndScanListsEveryNetwork)
{
    EXPECT_THAT(ErrorOf("WEB CONNECT \"Quillon\", \"guess\"\n"),
                HasSubstr("WiFi connect failed: wrong password for Quillon"));
    // The fixture starts connected, so a failed join also drops the connection that was there.
    EXPECT_FALSE(g_BoardOptions.wifi_connected);
    EXPECT_EQ(host.wifi_log.back(), "Connect to Quillon failed: wrong password for Quillon");
    EXPECT_THAT(ErrorOf("WEB MQTT CLOSE\n"), HasSubstr("WEB: WiFi is not connected (see the WiFi Sim window)"));

    EXPECT_THAT(host.Run("WEB CONNECT \"Quillon\", \"marlbed\"\nWEB SCAN\n"),
                HasSubstr("Connecting to Quillon\nConnected 192.168.1.50\n"
                          "ssid: Quillon              rssi: -42 chan:  6 sec: 5\n"
                          "ssid: Neighbours WiFi      rssi: -71 chan: 11 sec: 5\n"
                          "ssid: Guest                rssi: -80 chan:  1 sec: 0\n"));
    EXPECT_TRUE(g_BoardOptions.wifi_connected);
    EXPECT_EQ(host.wifi_log.back(), "Connected to Quillon, IP 192.168.1.50");
    // Each network takes 52 characters and two for the line end: 3 * 54 = 162.
    EXPECT_THAT(host.Run("DIM INTEGER a%(40)\nWEB SCAN a%()\nPRINT LLEN(a%())\n"), HasSubstr(" 162\n"));
    EXPECT_THAT(ErrorOf("WEB FETCH\n"), HasSubstr("Unknown WEB command"));

    // A weak signal refuses a join, and only a join of the network that is already up or of none.
    g_SimWifi.connected_signal = -91;
    // WiFi is still up on another network here, so the weak signal does not count against Guest.
    EXPECT_EQ(ConnectSimWifi("Guest", "", true), "");
    g_BoardOptions.wifi_connected = false;
    EXPECT_EQ(ConnectSimWifi("Guest", "", true), "the signal is too weak (-91 dBm)");
    // Names are compared with their case. The signal is still too weak, so the missing network is
    // reported ahead of it.
    EXPECT_EQ(ConnectSimWifi("quillon", "marlbed", true),
              "there is no network called quillon (add it in the WiFi Sim window)");
}

TEST_F(WebTest, TopicFiltersFollowMqtt)
{
    // "#" takes any number of further levels, even none, so a/# matches a. "+" takes exactly one,
    // which may be empty: /x has the levels "" and x, and +/+ matches it.
    const struct {
        std::string_view filter, topic;
        bool matches;
    } kCases[] = {
        {"a/#", "a", true},   {"a/#", "a/b", true}, {"a/#", "a/b/c", true},       {"a/+", "a/b", true},
        {"a/+", "a", false},  {"a/+", "a/b/c", false}, {"+/+", "/x", true},       {"#", "x/y/z", true},
        {"a/b", "A/b", false}, {"home/+/temp", "home/kitchen/temp", true}, {"home/+", "home/kitchen/temp", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(MatchTopicFilter(c.filter, c.topic), c.matches) << c.filter << " against " << c.topic;
}

// The PAUSE is the time in which a message can arrive. Only the SUB prints " = ", so its absence
// from the output shows that the interrupt did not run.
constexpr std::string_view kSubscriber = "WEB MQTT CONNECT \"broker\", 1883, \"u\", \"p\", got\n"
                                         "WEB MQTT SUBSCRIBE \"home/+/temp\"\n"
                                         "PAUSE 50\nWEB MQTT CLOSE\nEND\n"
                                         "SUB got\n PRINT KX.TOPIC$; \" = \"; KX.MESSAGE$\nEND SUB\n";

TEST_F(WebTest, AMessageForASubscribedTopicRunsTheInterrupt)
{
    const std::string output =
        RunWith(kSubscriber, [] { DeliverNetworkMessage(NetworkKind::Mqtt, "home/kitchen/temp", "21"); });
    EXPECT_THAT(output, HasSubstr("home/kitchen/temp = 21\n"));
    // Lines with "# " are what the program did; the one without it is the message that came in.
    EXPECT_THAT(host.network_list, ElementsAre("# MQTT CONNECT broker", "# SUBSCRIBE home/+/temp",
                                               "MQTT home/kitchen/temp | 21", "# MQTT CLOSE"));

    // Not subscribed, lost in the air, and arriving while nothing runs.
    host.network_list.clear();
    // The order counts: hum must arrive before the loss is set to 100, or it would be reported as
    // lost instead of not subscribed. The loss then takes MQTT and UDP alike.
    const std::string quiet = RunWith(kSubscriber, [] {
        DeliverNetworkMessage(NetworkKind::Mqtt, "home/kitchen/hum", "40");
        g_SimWifi.packet_loss = 100;
        DeliverNetworkMessage(NetworkKind::Mqtt, "home/kitchen/temp", "22");
        DeliverNetworkMessage(NetworkKind::Udp, "192.168.1.20", "ping");
    });
    EXPECT_THAT(quiet, testing::Not(HasSubstr(" = ")));
    EXPECT_THAT(host.network_list, testing::Contains("MQTT home/kitchen/hum | 40   (dropped: not subscribed)"));
    EXPECT_THAT(host.network_list, testing::Contains("lost (Packet loss): 22"));
    EXPECT_THAT(host.network_list, testing::Contains("lost (Packet loss): ping"));
    DeliverNetworkMessage(NetworkKind::Mqtt, "home/kitchen/temp", "23");
    EXPECT_EQ(host.status, "Messages: run the program first");
}

TEST_F(WebTest, PublishComesBackOnceAndUdpNeedsNoBroker)
{
    // Both filters match a/b and one is subscribed twice, yet the message must arrive once. No
    // interrupt is set, so the PRINT right after PUBLISH reads the message directly. Unsubscribing
    // from an unknown topic is no error.
    EXPECT_EQ(host.Run("WEB MQTT CONNECT \"b\"\nWEB MQTT SUBSCRIBE \"a/#\"\nWEB MQTT SUBSCRIBE \"a/+\"\n"
                       "WEB MQTT SUBSCRIBE \"a/#\"\nWEB MQTT PUBLISH \"a/b\", \"hi\", 1, 0\n"
                       "PRINT KX.TOPIC$; \" \"; KX.MESSAGE$\nWEB MQTT UNSUBSCRIBE \"never\"\n"
                       "WEB UDP SEND \"192.168.1.7\", 5000, \"x\"\n"),
              "a/b hi\n");
    EXPECT_THAT(host.network_list,
                ElementsAre("# MQTT CONNECT b", "# SUBSCRIBE a/#", "# SUBSCRIBE a/+", "# SUBSCRIBE a/#",
                            "# PUBLISH a/b | hi", "MQTT a/b | hi", "# UNSUBSCRIBE never", "# UDP SEND 192.168.1.7:5000 | x"));

    const std::string output = RunWith("WEB UDP INTERRUPT got\nPAUSE 50\nEND\nSUB got\n PRINT KX.ADDRESS$; \" \"; "
                                       "KX.MESSAGE$\nEND SUB\n",
                                       [] { DeliverNetworkMessage(NetworkKind::Udp, "192.168.1.20", "ping"); });
    EXPECT_THAT(output, HasSubstr("192.168.1.20 ping\n"));
    // The first program never closed its broker connection, so this also shows that a later run
    // does not inherit it.
    EXPECT_THAT(ErrorOf("WEB MQTT PUBLISH \"a\", \"b\"\n"),
                HasSubstr("WEB MQTT PUBLISH: not connected (use WEB MQTT CONNECT)"));
    EXPECT_THAT(ErrorOf("WEB MQTT CONNECT \"b\", 1, \"u\", \"p\", nowhere\n"),
                HasSubstr("WEB MQTT CONNECT: no SUB or label called NOWHERE"));
}

// Serves the Web Browser window's request with the form given, then stops.
std::string Server(std::string_view answer)
{
    // The short PAUSE in the loop is where RunWith gets to send its request. The SUB must set
    // `done`, or the loop would never end. Of the request 20 characters are printed, which for
    // /index.html is exactly "GET /index.html HTTP".
    return "WEB TCP INTERRUPT serve\nDO : PAUSE 5 : LOOP UNTIL done\nEND\n"
           "SUB serve\n DIM INTEGER buf%(512)\n WEB TCP READ 1, buf%()\n PRINT LGETSTR$(buf%(), 1, 20)\n " +
           std::string(answer) + "\n done = 1\nEND SUB\n";
}

TEST_F(WebTest, TheProgramsWebServerAnswersTheBrowser)
{
    // Three kinds of braces: a variable to fill in, an expression that cannot be evaluated, and
    // style rules that must stay as they are.
    test::PutFile(host.DriveA() / "index.html", "<html><head><title>t</title></head><body>Temp {t} {bad(} "
                                                "<style>body { margin: 0; }</style></body></html>");
    const std::string output = RunWith("t = 21.5\n" + Server("WEB TRANSMIT PAGE 1, \"index.html\""),
                                       [] { SendHostBrowserRequest("/index.html"); });
    EXPECT_THAT(output, HasSubstr("GET /index.html HTTP\n"));
    const std::string page = "<html><head><base href=\"http://192.168.1.50/\"><title>t</title></head><body>Temp 21.5 "
                             "{bad(} <style>body { margin: 0; }</style></body></html>";
    EXPECT_EQ(host.browser_page, page);
    // The browser adds the base tag after the reply has come, so the length in the header is that
    // of the page without its 34 characters.
    EXPECT_THAT(host.browser_raw, HasSubstr("--- reply ---\r\nHTTP/1.1 200 OK\r\nServer: Netwren\r\n"
                                            "Content-Type: text/html\r\nContent-Length: " +
                                            std::to_string(page.size() - 34) + "\r\n"));
    EXPECT_THAT(host.browser_status, StartsWith("HTTP/1.1 200 OK   ("));
    EXPECT_THAT(host.wifi_log, testing::Contains(StartsWith("TRANSMIT PAGE: {bad(} left as it is (")));
    EXPECT_THAT(host.wifi_log, testing::Contains("Browser: GET /index.html on connection 1"));

    // Two sends make one reply; a wrong number reads nothing and leaves the request for the right one.
    RunWith(Server("DIM INTEGER a%(4), n%(4)\n WEB TCP READ 7, n%()\n PRINT \"wrong:\"; LLEN(n%())\n"
                   " LONGSTRING APPEND a%(), \"a<b\"\n"
                   " WEB TCP SEND 2, a%()\n WEB TCP SEND 2, a%()\n WEB TCP CLOSE 2"),
            [] { SendHostBrowserRequest("/"); });
    // The text has no HTTP header, so it is shown as plain text, with "<" escaped to keep it from
    // being read as a tag.
    EXPECT_EQ(host.browser_page, "<base href=\"http://192.168.1.50/\"><pre>a&lt;ba&lt;b</pre>");
    // The 20 characters end at the opening bracket; what follows it is not compared.
    EXPECT_EQ(host.browser_status.substr(0, 20), "(no HTTP header)   (");

    RunWith(Server("WEB TRANSMIT CODE 3, 418"), [] { SendHostBrowserRequest(BrowserPathOf("http://192.168.1.50:8080")); });
    // The reply has a header but no body, so its status line is shown instead. Code 418 gets no
    // reason text, which leaves the space at the end.
    EXPECT_EQ(host.browser_page, "<base href=\"http://192.168.1.50/\"><h3>HTTP/1.1 418 </h3>");
    EXPECT_THAT(host.browser_raw, HasSubstr("GET / HTTP/1.1\r\n"));
}

TEST_F(WebTest, TheBrowserIsRefusedUntilAServerListensAndConnectionsRunOneToFour)
{
    SendHostBrowserRequest("/");
    EXPECT_EQ(host.browser_status, "Nothing answers at http://192.168.1.50: run a program that sets WEB TCP INTERRUPT");
    g_BoardOptions.wifi_connected = false;
    // No server is listening either, but the missing WiFi is reported first.
    SendHostBrowserRequest("/");
    EXPECT_EQ(host.browser_status, "WiFi is not connected (see the WiFi Sim window)");

    EXPECT_EQ(BrowserPathOf("HTTP://192.168.1.50:8080"), "/");
    EXPECT_EQ(BrowserPathOf("index.html"), "/index.html");
    // An empty content type leaves its header line out altogether.
    EXPECT_EQ(BuildHttpResponseHeader(418, "", 0),
              "HTTP/1.1 418 \r\nServer: Netwren\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // With no head to put it in, the tag goes to the front.
    EXPECT_EQ(InsertWebBaseHref("<p>x</p>"), "<base href=\"http://192.168.1.50/\"><p>x</p>");
}

TEST_F(WebTest, TheTcpClientGetsTheTypedReplyAndRealNetworkFormsAreRefused)
{
    host.tcp_reply = "HTTP/1.1 200 OK\n\n{\"temp\":21.5}";
    EXPECT_EQ(host.Run("DIM INTEGER b%(64)\nWEB OPEN TCP CLIENT \"api.example\", 80\n"
                       "WEB TCP CLIENT REQUEST \"GET / HTTP/1.1\" + CHR$(13) + CHR$(10), b%(), 5000\n"
                       "PRINT LLEN(b%()); \" \"; LGETSTR$(b%(), 20, 13)\nWEB CLOSE\n"),
              " 32 {\"temp\":21.5}\n");
    EXPECT_THAT(host.network_list, ElementsAre("# OPEN TCP CLIENT api.example:80",
                                               "# TCP CLIENT REQUEST to api.example | GET / HTTP/1.1",
                                               "TCP reply 32 characters (the Messages window's reply)",
                                               "# CLOSE TCP CLIENT api.example"));
    EXPECT_THAT(ErrorOf("DIM INTEGER b%(4)\nWEB TCP CLIENT REQUEST \"x\", b%()\n"),
                HasSubstr("WEB TCP CLIENT REQUEST: no connection (use WEB OPEN TCP CLIENT first)"));

    constexpr std::string_view kRealNetwork =
        " needs a real network, which Quillon doesn't simulate yet. Use Check and Deploy (F2) to run it on the Netwren";
    // The first pair names its type, and the list's type is deduced from it; bare braces alone
    // could not supply one. The TLS form is reported under the name of the TCP stream.
    for (const auto& [statement, name] : {std::pair{"WEB SMTP SERVER \"x\"", "WEB SMTP"},
                                          {"WEB REQUEST \"x\"", "WEB REQUEST"},
                                          {"WEB TCP CLIENT STREAM b%(), 1, 2, 3", "WEB TCP CLIENT STREAM"},
                                          {"WEB OPEN TLS CLIENT \"x\", 443", "WEB OPEN TCP STREAM"}})
        EXPECT_THAT(ErrorOf(std::string(statement) + "\n"), HasSubstr(name + std::string(kRealNetwork))) << statement;
    EXPECT_THAT(ErrorOf("WEB TRANSMIT FILE 1, \"missing.txt\", \"text/plain\"\n"),
                HasSubstr("Cannot find missing.txt on drive A:"));
}

TEST_F(WebTest, NtpSetsTheClockFromTheTypedTime)
{
    g_SimWifi.ntp_time = "01/01/2025 12:00";
    // Noon less 12 hours is midnight of the same day. The last digit of the minutes is left out of
    // the comparison, because the clock runs on before PRINT reads it.
    EXPECT_THAT(host.Run("WEB NTP -12\nPRINT DATE$; \" \"; LEFT$(TIME$, 5)\n"),
                HasSubstr("ntp address pool.ntp.org\ngot ntp response: 01/01/2025 00:00:00\n01-01-2025 00:0"));
    EXPECT_THAT(ErrorOf("WEB NTP 14.5\n"), HasSubstr("Time offset must be -12 to 14 hours"));
    // Noon plus 14 hours is 02:00 on the next day, and the response puts the day before the month.
    EXPECT_THAT(host.Run("WEB NTP 14, \"time.lan\"\n"), HasSubstr("got ntp response: 02/01/2025 02:00:00"));
    g_SimWifi.packet_loss = 100;
    EXPECT_THAT(ErrorOf("WEB NTP\n"), HasSubstr("WEB NTP: no response from pool.ntp.org"));
    // WEB NTP moved the interpreter's clock through this global, which the fixture does not reset,
    // so it is put back for the tests that follow.
    g_InterpClockOffset = 0;
}

} // namespace
} // namespace host
