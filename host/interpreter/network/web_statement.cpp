// WEB on the host interpreter. Nothing leaves the PC: joins go to the simulated networks, MQTT to the broker that the
// Network Messages window plays, the program's web server answers the Web Browser window, and a TCP client request
// gets the reply typed in the Network Messages window. What needs a real remote party is refused.

#include "host/interpreter/network/web_statement.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "common/time/calendar.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/long_strings.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/dates.h"
#include "host/interpreter/network/network_messages.h"
#include "host/interpreter/network/web_exchange.h"
#include "host/interpreter/storage/drive_paths.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace host {

namespace {

constexpr std::string_view kDefaultNtpServer = "pool.ntp.org";

// The simulated TCP client of WEB OPEN TCP CLIENT, for the length of a run.
struct TcpClient {
    bool open = false;
    std::string host;
};

TcpClient g_tcp_client;

// Forgets the host along with the open flag, so a new run has to open its own client before a
// request.
void ResetTcpClient()
{
    g_tcp_client = {};
}

const RunReset kReset{ResetTcpClient};

// ---- Helpers that the forms share

void EmitConsoleLine(std::string_view text)
{
    // Text still waiting is written first, so that this line comes after what the program printed
    // before it.
    FlushPendingConsoleText();
    PrintToChannel(0, text);
}

void ReportNeedsRealNetwork(std::string_view command)
{
    SetInterpreterError(std::string(command) +
                        " needs a real network, which Quillon doesn't simulate yet. Use Check and Deploy (F2) to run "
                        "it on the Netwren");
}

// A whole file of a board drive, as its bytes.
bool ReadDriveFileText(const std::string& name, std::string& text)
{
    // An error raised while the name is resolved stays as it is; the messages below cover a name
    // that resolves but has no readable file.
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return false;
    if (path.empty() || !platform::IsFile(path))
        return Require(false, "Cannot find " + name + " on drive " + (GetPathDrive(name) == kDriveB ? "B:" : "A:"));
    // Binary mode keeps line ends as stored, so the size of the text is the byte count that goes
    // into Content-Length.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Require(false, "Cannot open " + name);
    text.assign(std::istreambuf_iterator<char>(file), {});
    return Require(!file.bad(), "Cannot open " + name);
}

// Accepts and ignores the rest of the statement. An argument that is no value is taken as an array, "name()".
void SkipRemainingArguments()
{
    while (!AtStatementEnd() && !ErrorPending()) {
        // The start is kept because a failed evaluation may stop anywhere in the argument. For
        // "buff%(), 5" the evaluator fails on the empty brackets, the error is cleared, the name
        // and "()" are scanned from the start again, and the loop goes on to 5. Arguments are
        // really evaluated, so functions called in them do run.
        const size_t start = g_StatementText.position;
        EvalExpression();
        if (ErrorPending()) {
            ClearInterpreterError();
            g_StatementText.position = start;
            ScanName();
            if (AcceptText("("))
                AcceptText(")");
        }
        if (!AcceptText(","))
            break;
    }
}

// The SUB or label that an interrupt goes to.
std::string ParseInterruptTarget(std::string_view statement)
{
    // The name is returned even when the check fails, so callers must look at ErrorPending before
    // they store it.
    const std::string name = ScanName();
    RaiseUnless(!name.empty() && IsSubOrLabel(name), std::string(statement) + ": no SUB or label called " + name);
    return name;
}

// The program sleeps for the simulated round trip, unless the statement was typed in the command box.
void PauseForNetworkLatency()
{
    if (g_SimWifi.latency_ms > 0 && g_RunState == RunState::Running && !g_AtCommandPrompt)
        SleepRun(g_SimWifi.latency_ms);
}

std::u16string WithCrLf(std::string_view text)
{
    return common::ToUtf16(common::WithLineEnds(text, "\r\n"));
}

// ---- WiFi and time

// WEB CONNECT [ssid$, passwd$ [, name$] [, ipaddress$, mask$, gateway$]]
void WebConnect()
{
    // Without arguments the SSID and password from the board options are used; with arguments both
    // must be given.
    std::string ssid = g_BoardOptions.wifi_ssid;
    std::string password = g_BoardOptions.wifi_password;
    if (!AtStatementEnd()) {
        ssid = EvalUtf8String();
        if (!ExpectCommaOrError("Use WEB CONNECT [ssid$, passwd$ [, name$] [, ipaddress$, mask$, gateway$]]"))
            return;
        password = EvalUtf8String();
        if (AcceptText(","))
            EvalUtf8String();
        // The address is the fourth argument, after the name, which is read and dropped. It goes
        // into the board options before the join, so the "Connected" line below shows it; an empty
        // one leaves the present address. Mask and gateway are skipped.
        if (AcceptText(",")) {
            const std::string address = EvalUtf8String();
            if (!ErrorPending() && !address.empty())
                g_BoardOptions.wifi_ip_address = address;
            if (AcceptText(","))
                SkipRemainingArguments();
        }
        if (ErrorPending() || !ExpectStatementEnd())
            return;
    }
    EmitConsoleLine("Connecting to " + ssid);
    // An empty reason means that the join succeeded. The "Connecting" line is already out by then,
    // so a refused join shows it too.
    const std::string reason = ConnectSimWifi(ssid, password, true);
    if (!reason.empty()) {
        SetInterpreterError("WiFi connect failed: " + reason);
        return;
    }
    EmitConsoleLine("Connected " + g_BoardOptions.wifi_ip_address);
    PauseForNetworkLatency();
}

// "dd/mm/yyyy hh:mm:ss" or "dd/mm/yyyy hh:mm", nothing else.
std::optional<int64_t> ParseNtpTimeText(const std::string& text)
{
    common::CivilTime t;
    // The year is read into a plain int because %4d writes through an int pointer; it is copied to
    // the calendar time afterwards.
    int year = 0, used = 0;
    // %n stores how many characters were used and isn't counted in the result of 6. Comparing it
    // with the text's length refuses anything left over, which the count of fields alone would let
    // through.
    const bool full = std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &t.day, &t.month, &year, &t.hour,
                                  &t.minute, &t.second, &used) == 6;
    if (!full || used != static_cast<int>(text.size())) {
        // Second try, without seconds: "01/02/2025 10:30" gives 5 fields in the first format, then
        // 5 fields and 16 used characters here. Seconds and the count are set back so that nothing
        // of the first try remains.
        t.second = used = 0;
        if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d%n", &t.day, &t.month, &year, &t.hour, &t.minute, &used) !=
                5 ||
            used != static_cast<int>(text.size()))
            return std::nullopt;
    }
    t.year = year;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return common::EpochFromCivil(t);
}

std::string FormatNtpTime(int64_t stamp)
{
    const common::CivilTime t = common::CivilFromEpoch(stamp);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, static_cast<int>(t.year), t.hour,
                  t.minute, t.second);
    return text;
}

// WEB NTP [offset [, server$]]
void WebNtp()
{
    double offset = 0;
    std::string server(kDefaultNtpServer);
    if (!AtStatementEnd()) {
        offset = EvalNumber();
        if (AcceptText(","))
            server = EvalUtf8String();
    }
    if (ErrorPending() || !ExpectStatementEnd() ||
        !Require(offset >= -12 && offset <= 14, "Time offset must be -12 to 14 hours") ||
        !Require(g_BoardOptions.wifi_connected, "WEB NTP: WiFi is not connected"))
        return;
    // The pause comes before the loss is decided, so a lost request costs the program the round
    // trip as well.
    PauseForNetworkLatency();
    if (IsPacketLost()) {
        AddWifiLogLine("NTP request to " + server + " lost");
        SetInterpreterError("WEB NTP: no response from " + server);
        return;
    }
    // The time typed in the WiFi simulation is taken as UTC; if it can't be parsed, the PC's UTC
    // time stands in.
    const int64_t base = ParseNtpTimeText(g_SimWifi.ntp_time).value_or(platform::UtcSeconds());
    // Hours may have fractions: 5.5 becomes 19800 seconds. Rounding comes before the cast, which
    // would cut off a part of a second.
    const int64_t time = base + static_cast<int64_t>(std::round(offset * 3600));
    // Stored as a difference from the PC's local clock, so the simulated time runs on by itself.
    // With a base of 1000000, an offset of 1 hour and a local clock at 1007200, the time is
    // 1003600 and the difference -3600.
    g_InterpClockOffset = time - platform::LocalWallClockSeconds();
    const std::string text = FormatNtpTime(time);
    AddWifiLogLine("NTP from " + server + ": " + text);
    EmitConsoleLine("ntp address " + server);
    EmitConsoleLine("got ntp response: " + text);
}

// WEB SCAN [array%()]
void WebScan()
{
    const std::string text = BuildWifiScanText();
    if (AtStatementEnd()) {
        for (const std::string& line : common::SplitLines(text))
            EmitConsoleLine(line);
        return;
    }
    // The array is checked before the end of the statement and filled last, so a statement with
    // extra text leaves it unchanged.
    const ArrayRef array = CheckLongStringArray();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    StoreLongString(array, WithCrLf(text + "\n"));
}

// ---- MQTT

// WEB MQTT CONNECT server$ [, port [, user$ [, password$]]] [, interrupt]
void MqttConnect()
{
    const std::string server = EvalUtf8String();
    std::string target;
    // The arguments count from 0 after the server: port, user, password, then the interrupt at 3.
    // That one is scanned as a name instead of being evaluated, and the loop stops there, so
    // anything behind it is left for ExpectStatementEnd to refuse.
    for (int argument = 0; !ErrorPending() && AcceptText(","); ++argument) {
        if (argument == 3) {
            target = ParseInterruptTarget("WEB MQTT CONNECT");
            break;
        }
        // The casts to void give both branches the same type, as the conditional operator needs;
        // port, user and password are checked as values and then dropped.
        argument == 0 ? void(EvalNumber()) : void(EvalUtf8String());
    }
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    PauseForNetworkLatency();
    // The whole broker state is replaced, so a second CONNECT drops the subscriptions and the
    // interrupt of the first.
    g_MqttBroker = {.connected = true, .interrupt = target, .filters = {}};
    AddNetworkMessageLine("# MQTT CONNECT " + server);
    ShowMqttBrokerStatus();
}

// WEB MQTT PUBLISH topic$ [, message$] [, ...]
void MqttPublish()
{
    const std::string topic = EvalUtf8String();
    std::string message;
    if (AcceptText(",")) {
        message = EvalUtf8String();
        if (AcceptText(","))
            SkipRemainingArguments();
    }
    if (ErrorPending() || !ExpectStatementEnd() ||
        !Require(g_MqttBroker.connected, "WEB MQTT PUBLISH: not connected (use WEB MQTT CONNECT)"))
        return;
    // The publish is listed whether or not it comes back. The filters are tested here as well as
    // in DeliverNetworkMessage, so a topic that the program doesn't subscribe to gets no "dropped"
    // line. Delivery can still drop the message, for instance through packet loss.
    AddNetworkMessageLine("# PUBLISH " + topic + " | " + message);
    // The broker sends a message once to a client, however many of its filters match.
    if (std::ranges::any_of(g_MqttBroker.filters, [&](const std::string& f) { return MatchTopicFilter(f, topic); }))
        DeliverNetworkMessage(NetworkKind::Mqtt, topic, message);
}

// WEB MQTT SUBSCRIBE topic$ [, ...]
void MqttSubscribe()
{
    const std::string filter = EvalUtf8String();
    if (AcceptText(","))
        SkipRemainingArguments();
    if (ErrorPending() || !ExpectStatementEnd() ||
        !Require(g_MqttBroker.connected, "WEB MQTT SUBSCRIBE: not connected (use WEB MQTT CONNECT)"))
        return;
    // A repeated subscription leaves the list alone but is still reported in the window.
    if (std::ranges::find(g_MqttBroker.filters, filter) == g_MqttBroker.filters.end())
        g_MqttBroker.filters.push_back(filter);
    AddNetworkMessageLine("# SUBSCRIBE " + filter);
    ShowMqttBrokerStatus();
}

// WEB MQTT UNSUBSCRIBE topic$
void MqttUnsubscribe()
{
    const std::string filter = EvalUtf8String();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // Removes the filter with exactly this text, not those that match it: "a/b" leaves "a/#" in
    // place. An unknown filter is no error.
    std::erase(g_MqttBroker.filters, filter);
    AddNetworkMessageLine("# UNSUBSCRIBE " + filter);
    ShowMqttBrokerStatus();
}

// WEB MQTT CLOSE: the connection ends even when the statement has more after it.
void MqttClose()
{
    ReportLeftoverText();
    // The interrupt name stays, so messages that were queued before the CLOSE still reach their
    // routine.
    g_MqttBroker.connected = false;
    g_MqttBroker.filters.clear();
    AddNetworkMessageLine("# MQTT CLOSE");
    ShowMqttBrokerStatus();
}

void WebMqtt()
{
    static constexpr Subcommand kForms[] = {{"CONNECT", MqttConnect},         {"PUBLISH", MqttPublish},
                                            {"SUBSCRIBE", MqttSubscribe},     {"UNSUBSCRIBE", MqttUnsubscribe},
                                            {"CLOSE", MqttClose}};
    DispatchSubcommand(kForms, "Use WEB MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | CLOSE");
}

// ---- The program's web server

// The connection number names the Web Browser's open request to the program.
bool IsOpenConnection(int64_t connection)
{
    // A number from an earlier request fails the comparison, and an exchange that waits for a
    // network core isn't the program's to answer. SEND, CLOSE and TRANSMIT then do nothing,
    // without an error.
    const WebExchange& exchange = g_WebExchange;
    return exchange.open && !exchange.waiting_for_core && connection == exchange.connection;
}

// cb% and the comma that must follow it. Nothing after an error.
std::optional<int64_t> ConnectionAndComma(std::string_view usage)
{
    // An empty result means that an error is already set, so callers just return.
    const int64_t connection = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return std::nullopt;
    return connection;
}

// Replaces whatever WEB TCP SEND has collected and completes the exchange at once. Callers test
// IsOpenConnection first, because the reply is stored here without a check.
void ReplyWith(std::string reply)
{
    g_WebExchange.reply = std::move(reply);
    CompleteBrowserReply();
}

// WEB TCP INTERRUPT name
void TcpInterrupt()
{
    const std::string name = ParseInterruptTarget("WEB TCP INTERRUPT");
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // From here on the browser's requests find a server; while this name is empty,
    // SendHostBrowserRequest turns them away.
    g_WebExchange.tcp_interrupt = name;
    SetStatusText("WEB TCP INTERRUPT set: send requests with WiFi Sim > Web Browser");
    AddWifiLogLine("Web server waiting at http://" + g_BoardOptions.wifi_ip_address + " (interrupt " + name + ")");
}

// WEB TCP READ cb%, buff%()
void TcpRead()
{
    const std::optional<int64_t> connection = ConnectionAndComma("Use WEB TCP READ cb%, buff%()");
    if (!connection)
        return;
    const ArrayRef array = CheckLongStringArray();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    std::u16string request;
    // The request is handed out once. A second READ, or one with another connection number, stores
    // an empty string, so the program can tell that nothing new has come.
    if (IsOpenConnection(*connection) && g_WebExchange.request_unread) {
        request = common::ToUtf16(g_WebExchange.request);
        g_WebExchange.request_unread = false;
    }
    StoreLongString(array, request);
}

// WEB TCP SEND cb%, data%()
void TcpSend()
{
    const std::optional<int64_t> connection = ConnectionAndComma("Use WEB TCP SEND cb%, data%()");
    if (!connection)
        return;
    const ArrayRef array = CheckLongStringArray();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // Pieces add up until WEB TCP CLOSE shows them, so header and body may come in separate SENDs.
    if (IsOpenConnection(*connection))
        g_WebExchange.reply += common::ToUtf8(GetLongStringText(array));
}

// WEB TCP CLOSE cb%
void TcpClose()
{
    const int64_t connection = EvalInteger();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    if (IsOpenConnection(connection))
        CompleteBrowserReply();
}

// WEB TCP CLIENT REQUEST query$, buff%() [, timeout]
void TcpClientRequest()
{
    constexpr std::string_view kUsage = "Use WEB TCP CLIENT REQUEST query$, buff%() [, timeout]";
    if (!ExpectKeyword("REQUEST", kUsage))
        return;
    const std::string query = EvalUtf8String();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const ArrayRef array = CheckLongStringArray();
    // The timeout is evaluated and dropped; the wait is the simulated latency, whatever its value.
    if (!ErrorPending() && AcceptText(","))
        EvalNumber();
    if (ErrorPending() || !ExpectStatementEnd() ||
        !Require(g_tcp_client.open, "WEB TCP CLIENT REQUEST: no connection (use WEB OPEN TCP CLIENT first)"))
        return;
    // Lists the query up to its first CR: "GET / HTTP/1.1" followed by header lines shows as that
    // first line alone. Without a CR, find gives npos and the whole query is listed.
    AddNetworkMessageLine("# TCP CLIENT REQUEST to " + g_tcp_client.host + " | " + query.substr(0, query.find('\r')));
    PauseForNetworkLatency();
    if (IsPacketLost()) {
        AddNetworkMessageLine("TCP reply lost (Packet loss)");
        SetInterpreterError("WEB TCP CLIENT REQUEST: no response from " + g_tcp_client.host);
        return;
    }
    const std::u16string reply = WithCrLf(GetTcpReplyText());
    StoreLongString(array, reply);
    // Storing can raise an error of its own, and the reply is listed just when it reached the
    // array.
    if (!ErrorPending())
        AddNetworkMessageLine("TCP reply " + std::to_string(reply.size()) +
                              " characters (the Messages window's reply)");
}

// This function hides the struct of the same name from here on, which is what lets the table in
// WebTcp name it. A later variable of that type would need "struct TcpClient".
void TcpClient()
{
    if (AcceptKeyword("STREAM"))
        return ReportNeedsRealNetwork("WEB TCP CLIENT STREAM");
    TcpClientRequest();
}

void WebTcp()
{
    static constexpr Subcommand kForms[] = {{"INTERRUPT", TcpInterrupt}, {"READ", TcpRead},    {"SEND", TcpSend},
                                            {"CLOSE", TcpClose},         {"CLIENT", TcpClient}};
    DispatchSubcommand(kForms, "Use WEB TCP INTERRUPT | READ | SEND | CLOSE | CLIENT ...");
}

// WEB TRANSMIT PAGE cb%, file$ [, buffersize]
void TransmitPage()
{
    const std::optional<int64_t> connection = ConnectionAndComma("Use WEB TRANSMIT PAGE cb%, file$ [, buffersize]");
    if (!connection)
        return;
    const std::string file = EvalUtf8String();
    // The buffer size is accepted for the syntax and has no effect; the page is read and sent in
    // one piece.
    if (!ErrorPending() && AcceptText(","))
        EvalNumber();
    std::string page;
    if (ErrorPending() || !ExpectStatementEnd() || !ReadDriveFileText(file, page))
        return;
    // Expansion comes before the connection test, so the page's expressions run even when nobody
    // waits for the reply. It must also come before the header, whose length counts the expanded
    // bytes.
    page = ExpandTransmitPage(page);
    if (IsOpenConnection(*connection))
        ReplyWith(BuildHttpResponseHeader(200, "text/html", page.size()) + page);
}

// WEB TRANSMIT FILE cb%, file$, content-type$
void TransmitFile()
{
    constexpr std::string_view kUsage = "Use WEB TRANSMIT FILE cb%, file$, content-type$";
    const std::optional<int64_t> connection = ConnectionAndComma(kUsage);
    if (!connection)
        return;
    const std::string file = EvalUtf8String();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const std::string type = EvalUtf8String();
    std::string text;
    if (ErrorPending() || !ExpectStatementEnd() || !ReadDriveFileText(file, text))
        return;
    // The bytes go out as read, with braces left alone, unlike TRANSMIT PAGE.
    if (IsOpenConnection(*connection))
        ReplyWith(BuildHttpResponseHeader(200, type, text.size()) + text);
}

// WEB TRANSMIT CODE cb%, code%
void TransmitCode()
{
    const std::optional<int64_t> connection = ConnectionAndComma("Use WEB TRANSMIT CODE cb%, code%");
    if (!connection)
        return;
    const int64_t code = EvalInteger();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // With no type and no body, the browser shows the status line as its page: code 404 gives the
    // heading "HTTP/1.1 404 Not Found".
    if (IsOpenConnection(*connection))
        ReplyWith(BuildHttpResponseHeader(static_cast<int>(code), {}, 0));
}

void WebTransmit()
{
    static constexpr Subcommand kForms[] = {{"PAGE", TransmitPage}, {"FILE", TransmitFile}, {"CODE", TransmitCode}};
    DispatchSubcommand(kForms, "Use WEB TRANSMIT PAGE | FILE | CODE ...");
}

// ---- UDP and the TCP client

// WEB UDP INTERRUPT name
void UdpInterrupt()
{
    // Until a name is set, an arriving UDP message just sets the values; afterwards it is queued
    // for this routine.
    const std::string name = ParseInterruptTarget("WEB UDP INTERRUPT");
    if (!ErrorPending() && ExpectStatementEnd())
        g_UdpInterrupt = name;
}

// WEB UDP SEND address$ [, port [, data$]]: listed, and delivered nowhere.
void UdpSend()
{
    const std::string address = EvalUtf8String();
    int64_t port = 0;
    std::string data;
    if (AcceptText(",")) {
        port = EvalInteger();
        if (AcceptText(","))
            data = EvalUtf8String();
    }
    // The port stays 0 in the listing when none is given.
    if (!ErrorPending() && ExpectStatementEnd())
        AddNetworkMessageLine("# UDP SEND " + address + ":" + std::to_string(port) + " | " + data);
}

void WebUdp()
{
    static constexpr Subcommand kForms[] = {{"INTERRUPT", UdpInterrupt}, {"SEND", UdpSend}};
    DispatchSubcommand(kForms, "Use WEB UDP INTERRUPT | SEND ...");
}

// WEB OPEN TCP CLIENT host$ [, port]
void WebOpen()
{
    // Anything but TCP CLIENT after OPEN ends in the refusal, whatever the words are.
    if (!AcceptKeywords("TCP CLIENT"))
        return ReportNeedsRealNetwork("WEB OPEN TCP STREAM");
    const std::string host = EvalUtf8String();
    int64_t port = 0;
    if (!ErrorPending() && AcceptText(","))
        port = EvalInteger();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    PauseForNetworkLatency();
    // One client exists at a time: a second OPEN replaces the host. The port is listed but not
    // kept, since replies come from the Messages window.
    g_tcp_client = {.open = true, .host = host};
    AddNetworkMessageLine("# OPEN TCP CLIENT " + host + ":" + std::to_string(port));
}

// WEB CLOSE [...]
void WebClose()
{
    // Arguments are accepted in any number, and closing with no client open is no error; it just
    // lists nothing.
    SkipRemainingArguments();
    if (g_tcp_client.open)
        AddNetworkMessageLine("# CLOSE TCP CLIENT " + g_tcp_client.host);
    g_tcp_client.open = false;
}

void WebSmtp()
{
    ReportNeedsRealNetwork("WEB SMTP");
}

void WebRequest()
{
    ReportNeedsRealNetwork("WEB REQUEST");
}

} // namespace

void StmtWeb()
{
    // These three are tried before the WiFi check: CONNECT makes the connection, SCAN can do
    // without one, and NTP tests for it with a message of its own.
    static constexpr Subcommand kOffline[] = {{"CONNECT", WebConnect}, {"NTP", WebNtp}, {"SCAN", WebScan}};
    static constexpr Subcommand kOnline[] = {{"MQTT", WebMqtt}, {"TCP", WebTcp},     {"TRANSMIT", WebTransmit},
                                             {"UDP", WebUdp},   {"OPEN", WebOpen},   {"CLOSE", WebClose},
                                             {"SMTP", WebSmtp}, {"REQUEST", WebRequest}};
    if (TrySubcommand(kOffline))
        return;
    // The forms below rely on this check, which is why most of them don't test the WiFi connection
    // themselves.
    if (!Require(g_BoardOptions.wifi_connected, "WEB: WiFi is not connected (see the WiFi Sim window)"))
        return;
    DispatchSubcommand(kOnline, "Unknown WEB command: use CONNECT, NTP, SCAN, MQTT, TCP, TRANSMIT, UDP, OPEN, CLOSE, "
                                "SMTP or REQUEST");
}

} // namespace host
