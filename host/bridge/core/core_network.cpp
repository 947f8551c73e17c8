// A network core's neighbourhood: the host's simulated networks, the PC ports that reach the board's web and telnet
// servers, and the poll that carries the core's network log, its address, its WiFi LED and its web server's replies
// to the Web Browser window into the host.

#include "host/bridge/core/core_network.h"

#include "common/text/encoding.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/network/web_exchange.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace host {

namespace {

constexpr int kWebForward = kWebForwardPort, kBoardWeb = 80;
constexpr int kTelnetForward = 2323, kBoardTelnet = 23;
constexpr size_t kLogBufferBytes = 4096;
// 1 << 20 is 1048576 bytes, too much to put on the stack at each poll, hence the static vector in
// PollCoreWebReply.
constexpr size_t kReplyBufferBytes = 1 << 20;
constexpr int kWifiLedPin = 25;

// Also tells PollCoreAddress whether the address is news, so each change is announced once.
uint32_t g_board_address = 0;
PollTimer g_idle_poll{30};

void SendNetworkSetupToCore()
{
    // A core without this export gets none of the network setup, not even the port forwards.
    if (!g_CoreApi.qln_wifi_networks)
        return;
    g_CoreApi.qln_wifi_networks(CoreNetworkList().c_str());
    if (g_CoreApi.qln_net_forward) {
        // The PC's port comes first, then the board's: the next call makes PC port 2323 reach the
        // board's port 23.
        g_CoreApi.qln_net_forward(1, kWebForward, kBoardWeb, 0);
        g_CoreApi.qln_net_forward(1, kTelnetForward, kBoardTelnet, 0);
    }
    if (g_CoreApi.qln_net_log)
        g_CoreApi.qln_net_log(1);
}

std::string DottedAddress(uint32_t address)
{
    // The shifts bind tighter than the masks, so each term is one octet: 0x0A000102 gives 10, 0, 1
    // and 2. The top octet needs no mask, as the shift leaves only 8 bits.
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

void PollCoreLog()
{
    // One buffer serves all polls; being shared, it relies on the polls staying on a single
    // thread.
    static std::vector<char> buffer(kLogBufferBytes);
    const int count = g_CoreApi.qln_net_log_read(buffer.data(), static_cast<int>(buffer.size()));
    if (count <= 0)
        return;
    // The core writes single-byte characters.
    const std::string text = common::ToUtf8(common::BytesToText(std::string_view(buffer.data(), count)));
    // Blank lines are skipped: "a\n\nb" logs a and b. Without a final newline, find gives npos,
    // min turns it into the size, and the step past the end stops the loop.
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            AddWifiLogLine("[core] " + text.substr(start, end - start));
        start = end + 1;
    }
}

void PollCoreAddress()
{
    const uint32_t address = static_cast<uint32_t>(g_CoreApi.qln_net_zedu_ip());
    if (address == g_board_address)
        return;
    // Stored before the test for 0, so that a board that leaves and joins again with the same
    // address is announced again.
    g_board_address = address;
    if (address == 0)
        return;
    const std::string web = std::string(kLoopbackHost) + ":" + std::to_string(kWebForward);
    const std::string telnet = std::string(kLoopbackHost) + ":" + std::to_string(kTelnetForward);
    g_BoardOptions.wifi_ip_address = DottedAddress(address);
    AddWifiLogLine("[core] the Zedu is " + g_BoardOptions.wifi_ip_address + ". Its web server (port 80) is http://" +
                   web + " on this PC, Telnet (port 23) is " + telnet);
    ShowWifiStatus();
}

void PollWifiLed()
{
    const bool lit = g_CoreApi.qln_wl_led() != 0;
    PinState& pin = g_PinState[kWifiLedPin];
    // The mode is compared as well as the level, so the first poll makes the pin an output even
    // while the LED is dark. Later polls redraw only on a change.
    if (pin.mode == PinMode::DigitalOut && pin.level == lit)
        return;
    pin.mode = PinMode::DigitalOut;
    pin.level = lit;
    UpdatePinDisplay();
}

void PollCoreWebReply()
{
    static std::vector<char> buffer(kReplyBufferBytes);
    const int result = g_CoreApi.qln_net_client_result(buffer.data(), static_cast<int>(buffer.size()));
    // -1 means that no result is there yet, and the exchange keeps waiting. Any other negative
    // value is a failed connection, and from 0 up it is the length of the reply.
    if (result == -1)
        return;
    WebExchange& exchange = g_WebExchange;
    // Cleared for success and failure alike; while it is set, SendCoreBrowserRequest refuses
    // further requests.
    exchange.waiting_for_core = false;
    if (result < 0) {
        exchange.open = false;
        const std::string where = std::string(kLoopbackHost) + ":" + std::to_string(kWebForward);
        SetBrowserStatus("Nothing answers at " + where + " (see the WiFi Sim window's log)");
        AddWifiLogLine("Browser: " + where + " refused the connection");
        return;
    }
    exchange.reply.assign(buffer.data(), static_cast<size_t>(result));
    CompleteBrowserReply();
}

void PumpCoreNetworkLog()
{
    // Each export is tested by itself, since a core may have some of them and not others.
    if (g_CoreApi.qln_net_log_read)
        PollCoreLog();
    if (g_CoreApi.qln_net_zedu_ip)
        PollCoreAddress();
    if (g_Board.network && g_CoreApi.qln_wl_led)
        PollWifiLed();
    // Asked only while a request is out, so an old result cannot be taken for a new reply.
    if (g_WebExchange.waiting_for_core && g_CoreApi.qln_net_client_result)
        PollCoreWebReply();
}

bool IsCoreServing()
{
    // Outside console mode a started core is not enough: a run must be active on it.
    return g_Board.network && (g_CoreRunActive || (IsConsoleMode() && g_CoreRunning));
}

// The request was the core's to send, whether or not it went.
CoreAnswer RefuseBrowserRequest(std::string_view why)
{
    SetBrowserStatus(why);
    return 1;
}

// The Web Browser window's GET of g_WebExchange.last_path, to the board's port 80 through the PC's forwarded port.
CoreAnswer SendCoreBrowserRequest(int)
{
    // No answer leaves the request to whoever else handles it. From here on each path returns 1,
    // so a refused request is not sent a second way.
    if (!IsCoreServing())
        return std::nullopt;
    static const std::string kCoreAddress = std::string(kLoopbackHost) + ":" + std::to_string(kWebForwardPort);
    WebExchange& exchange = g_WebExchange;
    const std::string& path = exchange.last_path;
    if (!g_CoreRunning || !g_CoreApi.qln_net_client_start || !g_CoreApi.qln_net_client_result)
        return RefuseBrowserRequest("Run the program on the firmware core first");
    if (CoreBoardAddress() == 0)
        return RefuseBrowserRequest("The Zedu hasn't joined the WiFi yet (see the WiFi Sim window)");
    // The exchange has room for one request and one reply, so this test must come before the
    // fields below are overwritten.
    if (exchange.waiting_for_core)
        return RefuseBrowserRequest("Still waiting for the last reply ...");
    exchange.connection = 0;
    exchange.request = BuildBrowserRequest(path);
    exchange.reply.clear();
    exchange.start_ms = platform::ElapsedMilliseconds();
    ShowBrowserExchange(WaitingExchangeText("to " + kCoreAddress + ", the Zedu's port 80"));
    if (g_CoreApi.qln_net_client_start(kWebForwardPort, exchange.request.data(),
                                       static_cast<int>(exchange.request.size())) == 0)
        return RefuseBrowserRequest("The request couldn't be sent");
    // Set only once the core has accepted the request; otherwise the poll would wait for a reply
    // that never comes.
    exchange.open = exchange.request_unread = exchange.waiting_for_core = true;
    exchange.interrupt_pending = false;
    AddWifiLogLine("Browser: GET " + path + " to " + kCoreAddress);
    SetBrowserStatus("Waiting for the Netwren core ...");
    return 1;
}

// In console mode a network core's own web server answers on the PC's port, where any browser will do.
CoreAnswer ServesOnPcPort(int)
{
    return IsConsoleMode() && g_Board.network ? CoreAnswer(1) : std::nullopt;
}

// Between runs the core's web server and telnet console still answer the PC.
void PumpIdleCoreNetwork()
{
    // During a run the kPoll step does this work. IsDue comes last, so the timer is consulted only
    // when a poll could follow.
    if (g_CoreRunning && g_Board.network && !g_CoreRunActive && g_idle_poll.IsDue())
        PumpCoreNetworkLog();
}

const CoreStep kSetup{CoreMoment::PushSettings, SendNetworkSetupToCore};
const CoreStep kPoll{CorePoll::NetworkLog, PumpCoreNetworkLog};
// The next core may report the same address, which must count as new, and a reply still awaited
// from the unloaded core will not come. Left set, the waiting flag would block later browser
// requests.
const CoreStep kUnloaded{CoreMoment::Unloaded, [] {
                             g_board_address = 0;
                             g_WebExchange.waiting_for_core = false;
                         }};
const CoreAnswerer kBrowserRequest{CoreAsk::BrowserRequest, SendCoreBrowserRequest};
const CoreAnswerer kServesOnPcPort{CoreAsk::ServesOnPcPort, ServesOnPcPort};
const ui::Feature kFeature({.start = [] { ui::OnEveryTurn(PumpIdleCoreNetwork); }});

} // namespace

uint32_t CoreBoardAddress()
{
    return g_board_address;
}

} // namespace host
