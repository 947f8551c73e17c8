// The WiFi Sim, Network Messages and Web Browser windows as a user works them, against a program on the host
// interpreter and against a network core's web server on the PC's forwarded port.
#include "host/bridge/core/core_network.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/devices/windows/netsim/netsim_windows.h"
#include "host/interpreter/network/web_exchange.h"
#include "tests/app/support/app_test.h"
#include "tests/support/process.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

using host::g_BoardOptions;
using host::g_SimWifiNetworks;
using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using ui::Command;

// These handles name a gadget by its window and number. A number here has to match the one that
// the window itself uses, or the test would reach a different gadget or none.
constexpr ui::Window kWifiSim{ui::HostWindowId::WifiSim};
constexpr ui::List kNetworkList{kWifiSim, 254};
constexpr ui::TextField kName{kWifiSim, 256};
constexpr ui::TextField kPassword{kWifiSim, 258};
constexpr ui::TextField kChannel{kWifiSim, 260};
constexpr ui::Button kAddUpdate{kWifiSim, 262};
constexpr ui::Label kConnection{kWifiSim, 265};
constexpr ui::Button kDrop{kWifiSim, 267};
constexpr ui::Slider kSignal{kWifiSim, 273};
constexpr ui::Log kWifiLog{kWifiSim, 285};
constexpr ui::Button kWebBrowserButton{kWifiSim, 286};
constexpr ui::Button kMessagesButton{kWifiSim, 287};

constexpr ui::Window kMessages{ui::HostWindowId::NetworkMessages};
constexpr ui::Label kBrokerStatus{kMessages, 294};
constexpr ui::TextField kTopic{kMessages, 296};
constexpr ui::TextField kMessage{kMessages, 298};
constexpr ui::Button kSendMqtt{kMessages, 299};
constexpr ui::Log kList{kMessages, 309};
constexpr ui::Button kSaveLog{kMessages, 310};
constexpr ui::Button kReplayFile{kMessages, 311};

constexpr ui::Window kBrowser{ui::HostWindowId::WebBrowser};
constexpr ui::Combo kAddress{kBrowser, 314};
constexpr ui::Button kGo{kBrowser, 315};
constexpr ui::Label kBrowserStatus{kBrowser, 316};
constexpr ui::TextEditor kRaw{kBrowser, 319};
// Shared by the tests on the host and on the core, since the browser must give the same hint for
// both kinds of run.
constexpr char kRunningHint[] = "The program is running: press Go to ask it for the page in the address box";

// Does nothing unless QUILLON_SCREENSHOTS names a folder, so ordinary runs write no pictures.
void Screenshot(ui::Window window, std::string_view name)
{
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        test::AppTest::SaveScreenshot(window, std::filesystem::path(folder) / name);
}

// The rows of a log without the times in front.
std::vector<std::string> Rows(ui::Log log, size_t skip)
{
    std::vector<std::string> rows;
    for (int i = 0; i < log.RowCount(); ++i) {
        const std::string row = log.Row(i);
        // Cuts at the first space plus skip: in "12:34:56  Saved" the space is at 8, and a skip of
        // 2 starts the text at 10. The minimum keeps the start within the row, because substr
        // throws when it lies beyond the end.
        rows.push_back(row.substr(std::min(row.find(' ') + skip, row.size())));
    }
    return rows;
}

// Adds a board with a network to the common fixture, and readers for the two logs that drop the
// changing times, so that rows can be compared as plain text.
class NetworkWindows : public test::AppTest {
protected:
    // The extra text is placed under [WiFiSim], so it has to consist of whole lines with keys of
    // that section, as in "TcpServerPort = 80\n". A failed assertion in here ends only this
    // helper, not the calling test.
    void StartNetworkBoard(std::string_view extra_settings = {})
    {
        WriteSettings("[Main]\nHardware = NetwrenRP2350\n[Options]\nModulesTicked = 000000001\n[WiFiSim]\n" +
                      std::string(extra_settings));
        Start();
        Choose(Command::WindowWifiSim);
        ASSERT_TRUE(kWifiSim.IsShown());
    }

    // The WiFi log's rows after "hh:mm:ss  ".
    static std::vector<std::string> WifiLog() { return Rows(kWifiLog, 2); }
    // The list's rows after the milliseconds and a space.
    static std::vector<std::string> MessageList() { return Rows(kList, 1); }
};

TEST_F(NetworkWindows, TheWifiSimEditsNetworksAndDropsAWeakConnection)
{
    StartNetworkBoard();
    EXPECT_THAT(ui::robot::FindClippedGadgets(kWifiSim), IsEmpty());
    Screenshot(kWifiSim, "wifi_sim.png");
    // The list hides the password behind stars, while choosing a row puts it in clear into the
    // password field, as the checks below show.
    EXPECT_EQ(kNetworkList.Rows()[0], (ui::ListRow{"Quillon", "*******", "-42 dBm", "6", "WPA2"}));
    EXPECT_EQ(kNetworkList.Cell(2, 1), "");
    EXPECT_EQ(kConnection.Text(), "Connected to Quillon   IP 192.168.1.50   gateway 192.168.1.1");

    Select(kNetworkList, 1);
    EXPECT_EQ(kName.Text(), "Neighbours WiFi");
    EXPECT_EQ(kPassword.Text(), "varnix");

    // A channel out of range is 6; a ninth network is refused, while one of the eight can still be updated.
    for (int i = 0; i < 5; ++i) {
        // The name decides between adding and updating. Net0 to Net4 are new and join the three
        // networks already there, so Net0 lands at index 3, Net1 at index 4, and the list is full
        // at eight.
        kName.SetText("Net" + std::to_string(i));
        kChannel.SetText(i == 0 ? "14" : "3");
        Click(kAddUpdate);
    }
    // Net0 was entered with channel 14.
    EXPECT_EQ(g_SimWifiNetworks[3].channel, 6);
    EXPECT_EQ(g_SimWifiNetworks.size(), 8u);
    kName.SetText("Ninth");
    Click(kAddUpdate);
    EXPECT_EQ(Status(), "WiFi Sim: 8 networks at most");
    // An existing name updates its entry in place, so this succeeds with the list full, where
    // "Ninth" was turned away.
    kName.SetText("Net1");
    kPassword.SetText("new");
    Click(kAddUpdate);
    EXPECT_EQ(g_SimWifiNetworks[4].password, "new");
    EXPECT_THAT(WifiLog(), Contains("Network Net1 saved"));

    // No signal at all ends the connection without a click on the drop button, which is then
    // disabled because there is nothing left to drop.
    Slide(kSignal, 0);
    EXPECT_FALSE(g_BoardOptions.wifi_connected);
    EXPECT_THAT(WifiLog(), Contains("WiFi dropped: the signal is too weak"));
    EXPECT_FALSE(kDrop.IsEnabled());
    EXPECT_EQ(kConnection.Text(), "Not connected (WEB commands that need the network give an error)");

    // The passwords stay out of the settings file in clear.
    EXPECT_THAT(Quit(), Not(HasSubstr("marlbed")));
}

// The + stands for exactly one level of the topic, so home/kitchen/temp reaches got and
// home/kitchen/hum does not. The main loop only keeps the program alive for the messages.
constexpr std::string_view kSubscriber = R"(WEB MQTT CONNECT "broker", 1883, "", "", got
WEB MQTT SUBSCRIBE "home/+/temp"
DO : PAUSE 10 : LOOP
SUB got
  PRINT "got "; KX.TOPIC$; " "; KX.MESSAGE$
END SUB
)";

TEST_F(NetworkWindows, MessagesReachTheProgramAndAReplayBringsThemBack)
{
    StartNetworkBoard();
    Click(kMessagesButton);
    ASSERT_TRUE(kMessages.IsShown());
    EXPECT_THAT(ui::robot::FindClippedGadgets(kMessages), IsEmpty());
    EXPECT_EQ(kBrokerStatus.Text(), "The program isn't connected (WEB MQTT CONNECT)");

    StartOnHost(kSubscriber);
    // The status ends with the topic once the subscription exists. A message sent earlier would be
    // dropped as not subscribed.
    ASSERT_TRUE(RunUntil([] { return kBrokerStatus.Text().ends_with("home/+/temp  "); }));
    kTopic.SetText("home/kitchen/temp");
    kMessage.SetText("21");
    Click(kSendMqtt);
    ASSERT_TRUE(RunUntilConsoleShows("got home/kitchen/temp 21"));
    Screenshot(kMessages, "network_messages.png");

    // A loss of 100 per cent makes the outcome certain instead of random. It goes back to 0 before
    // the next message, so that one fails on its topic alone.
    host::g_SimWifi.packet_loss = 100;
    kMessage.SetText("22");
    Click(kSendMqtt);
    host::g_SimWifi.packet_loss = 0;
    kTopic.SetText("home/kitchen/hum");
    Click(kSendMqtt);
    EXPECT_THAT(MessageList(), Contains("lost (Packet loss): 22"));
    EXPECT_THAT(MessageList(), Contains("MQTT home/kitchen/hum | 22   (dropped: not subscribed)"));

    // The saved log replays what the program received and passes over what was dropped or sent.
    const std::string log_path = (folder / "saved").string();
    // Given without an extension to show that saving adds .txt, which the status line then names.
    Answer(log_path);
    Click(kSaveLog);
    EXPECT_EQ(Status(), "Saved saved.txt");
    std::string saved;
    // Reads up to a zero byte, which a text log does not contain, so the whole file ends up in the
    // string.
    std::getline(std::ifstream(log_path + ".txt"), saved, '\0');
    EXPECT_THAT(saved, StartsWith("# Quillon network log: ms KIND topic-or-address | message."));

    Answer(log_path + ".txt");
    Click(kReplayFile);
    EXPECT_THAT(MessageList().back(), EndsWith("# replaying saved.txt (4 messages)"));
    // The replay runs on over time, so the test waits for its closing note before it looks for the
    // second copy of the message.
    ASSERT_TRUE(RunUntil([] { return MessageList().back() == "# replay finished"; }));
    ASSERT_TRUE(RunUntilConsoleShows("got home/kitchen/temp 21\ngot home/kitchen/temp 21"));

    // A line with a drop note is passed over, and the rest keep their spacing in time.
    const std::string hand_made = (folder / "hand.txt").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is replayed. Of its lines only the last one counts: the others are a dropped message, a
    // blank line and a note. Its lower-case kind is accepted.
    std::ofstream(hand_made) << "5000 MQTT home/a/temp | 7   (dropped: the program isn't connected)\n"
                                "\n# a note\n5200 mqtt home/b/temp | 8\n";
    Answer(hand_made);
    Click(kReplayFile);
    EXPECT_THAT(MessageList().back(), EndsWith("# replaying hand.txt (1 messages)"));
    ASSERT_TRUE(RunUntilConsoleShows("got home/b/temp 8"));
    // The topic home/a/temp fits the subscription, so its absence from the console shows that the
    // replay left the line out.
    EXPECT_THAT(Console(), Not(HasSubstr("got home/a/temp")));
    ClickToolbar(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

// Relies on the order of the requests: the first arrives on connection 1 and gets the page, the
// second on connection 2 and gets the code 404.
constexpr std::string_view kHostServer = R"(WEB TCP INTERRUPT serve
DO : PAUSE 10 : LOOP
SUB serve
  LOCAL request%(256)
  WEB TCP READ 1, request%() : WEB TCP READ 2, request%()
  IF LINSTR(request%(), "/next") THEN
    WEB TRANSMIT CODE 2, 404
  ELSE
    WEB TRANSMIT PAGE 1, "index.html"
  ENDIF
END SUB
)";

TEST_F(NetworkWindows, TheBrowserShowsTheProgramsPageAndLinksComeBackAsRequests)
{
    StartNetworkBoard();
    // The braces hold an expression that is worked out when the page is sent, so {1 + 1} must
    // arrive in the browser as "Board 2".
    std::ofstream(DriveA() / "index.html")
        << "<html><head><title>Board</title></head><body><h1>Board {1 + 1}</h1><a href=\"next\">next</a>"
           "<img src=\"http://127.0.0.1:9/x.png\"></body></html>";
    Click(kWebBrowserButton);
    ASSERT_TRUE(kBrowser.IsShown());
    EXPECT_THAT(ui::robot::FindClippedGadgets(kBrowser), IsEmpty());
    EXPECT_EQ(kBrowserStatus.Text(), "Run a program that sets WEB TCP INTERRUPT, then press Go");
    // With no program to answer, Go must say so at once in the status line, not leave the user
    // waiting.
    Click(kGo);
    EXPECT_EQ(kBrowserStatus.Text(),
              "Nothing answers at http://192.168.1.50: run a program that sets WEB TCP INTERRUPT");

    StartOnHost(kHostServer);
    // The interrupt's name is kept in capitals. Until it is set, the program has no way to notice
    // a request.
    ASSERT_TRUE(RunUntil([] { return host::g_WebExchange.tcp_interrupt == "SERVE"; }));
    EXPECT_EQ(kBrowserStatus.Text(), kRunningHint);
    Click(kGo);
    ASSERT_TRUE(RunUntil([] { return kBrowserStatus.Text().starts_with("HTTP/1.1 200 OK   ("); }));
    EXPECT_THAT(kRaw.Text(), HasSubstr("--- request (connection 1) ---\nGET / HTTP/1.1\n"));
    EXPECT_THAT(kRaw.Text(), HasSubstr("<h1>Board 2</h1>"));
    Screenshot(kBrowser, "web_browser.png");

    // The second request has the next connection number, which this server answers with a code.
    Type(kAddress, "next\n");
    ASSERT_TRUE(RunUntil([] { return kBrowserStatus.Text().starts_with("HTTP/1.1 404 Not Found"); }));
    EXPECT_EQ(kAddress.Entries().front(), "/next");
    EXPECT_THAT(WifiLog(), Contains("Browser: GET /next on connection 2"));
    ClickToolbar(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

// The host forwards this PC port to the board's web server.
bool IsPortFree(int port)
{
    // If no socket can be made, the calls below fail as well, and the port counts as taken.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1; // connections that curl has just closed do not count
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Tries the loopback address only, the one at which Curl looks for the forwarded port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Listening is tried as well as binding, because SO_REUSEADDR can let a bind succeed on a port
    // that another socket holds.
    const bool free =
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket, 1) == 0;
    ::close(socket);
    // The socket is closed by now, so that the program itself can take the port. The answer can be
    // out of date by then, and callers have to allow for that.
    return free;
}

// Returns the body of the reply, or an empty string if curl cannot be started or gets nothing
// within 20 seconds. It blocks the test meanwhile, so the core and the forwarding must be able to
// answer without the test's help.
std::string Curl(std::string_view path)
{
    std::string reply;
    if (FILE* pipe = ::popen(("curl -s -m 20 http://127.0.0.1:8080" + std::string(path)).c_str(), "r")) {
        // Appends by the count that was read, so the reply may be longer than the buffer and may
        // contain zero bytes.
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            reply.append(buffer, n);
        ::pclose(pipe);
    }
    return reply;
}

// Looks through all eight connections, since curl and the browser need not arrive on a known one.
// Element 0 is zero where no request is waiting, and that connection is passed over. It prints
// "serving" after the interrupt is set, so the text tells the test that requests will be noticed.
constexpr std::string_view kCoreServer = R"(WEB TCP INTERRUPT serve
PRINT "serving"
DO : LOOP
SUB serve
  LOCAL request%(256), i
  FOR i = 1 TO 8
    WEB TCP READ i, request%()
    IF request%(0) THEN
      IF LINSTR(request%(), "/next") THEN
        WEB TRANSMIT CODE i, 404
      ELSE
        WEB TRANSMIT PAGE i, "page.html"
      ENDIF
    ENDIF
  NEXT
END SUB
)";

TEST_F(NetworkWindows, CurlAndTheBrowserGetTheSamePageFromTheCore)
{
    SKIP_WITHOUT_EDITION("webrp2350");
    if (!IsPortFree(8080))
        GTEST_SKIP() << "Port 8080 of this PC is in use";
    // Has the board serve on port 80, which this PC reaches as port 8080.
    StartNetworkBoard("TcpServerPort = 80\n");
    std::ofstream(DriveA() / "page.html")
        << "<html><body><h1>From the core</h1><a href=\"next\">next</a></body></html>";
    StartOnCore(kCoreServer);
    ASSERT_TRUE(RunUntilConsoleShows("serving"));
    // The address stays 0 until the core's board has one. Only then can the log name it and the
    // forwarding be checked.
    ASSERT_TRUE(RunUntil([] { return host::CoreBoardAddress() != 0; }));
    EXPECT_THAT(WifiLog(), Contains(StartsWith("[core] the Zedu is 192.168.1.42. Its web server (port 80) is "
                                               "http://127.0.0.1:8080 on this PC")));

    // Another test's core may have taken the port since it was found free.
    if (std::ranges::any_of(WifiLog(),
                            [](const std::string& row) { return row.ends_with("8080 is in use: not forwarded"); }))
        GTEST_SKIP() << "Port 8080 of this PC was taken";
    // Fetched from outside the program first, to have an independent copy with which to compare
    // the browser's view.
    const std::string page = Curl("/");
    EXPECT_THAT(page, HasSubstr("<h1>From the core</h1>"));
    Click(kWebBrowserButton);
    EXPECT_EQ(kBrowserStatus.Text(), kRunningHint) << "the hint to run a program, while one serves";
    Click(kGo);
    ASSERT_TRUE(RunUntil([] { return kBrowserStatus.Text().starts_with("HTTP/1.1 200 OK"); }));
    EXPECT_THAT(kRaw.Text(), HasSubstr("--- reply ---"));
    // Trims line ends from curl's copy before the comparison: for "abc\r\n" the last other
    // character is at 2, so 3 are kept. The browser's view ends with that text and two line feeds
    // of its own.
    EXPECT_THAT(kRaw.Text(), EndsWith(page.substr(0, page.find_last_not_of("\r\n") + 1) + "\n\n"));
    EXPECT_THAT(WifiLog(), Contains("Browser: GET / to 127.0.0.1:8080"));

    Type(kAddress, "next\n");
    // The core answers with HTTP/1.0 here, unlike the host interpreter's HTTP/1.1, so the text
    // waited for differs from the one in the host test.
    ASSERT_TRUE(RunUntil([] { return kBrowserStatus.Text().starts_with("HTTP/1.0 404"); }));
    ClickToolbar(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

} // namespace
