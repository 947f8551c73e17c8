// WEB on the host interpreter: joins and scans go to the simulated networks; nothing leaves the PC.

#include "host/interpreter/network/web_statement.h"

#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/long_strings.h"
#include "host/pending/not_built.h"

#include <string>

namespace host {

namespace {

void EmitConsoleLine(std::string_view text)
{
    FlushPendingConsoleText();
    PrintToChannel(0, text);
}

// The rest of the statement, evaluated and ignored.
void SkipRemainingArguments()
{
    while (!AtStatementEnd() && !ErrorPending()) {
        EvalUtf8String();
        if (!AcceptText(","))
            break;
    }
}

// WEB CONNECT [ssid$, passwd$ [, name$] [, ipaddress$, mask$, gateway$]]
void WebConnect()
{
    std::string ssid = g_BoardOptions.wifi_ssid;
    std::string password = g_BoardOptions.wifi_password;
    if (!AtStatementEnd()) {
        ssid = EvalUtf8String();
        if (!ExpectCommaOrError("Use WEB CONNECT [ssid$, passwd$ [, name$] [, ipaddress$, mask$, gateway$]]"))
            return;
        password = EvalUtf8String();
        if (AcceptText(","))
            EvalUtf8String();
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
    const std::string reason = ConnectSimWifi(ssid, password, true);
    if (!reason.empty()) {
        SetInterpreterError("WiFi connect failed: " + reason);
        return;
    }
    EmitConsoleLine("Connected " + g_BoardOptions.wifi_ip_address);
}

// WEB SCAN [array%()]
void WebScan()
{
    const std::string text = BuildWifiScanText();
    if (AtStatementEnd()) {
        if (!text.empty())
            PrintMultiLine(0, text);
        return;
    }
    const ArrayRef array = CheckLongStringArray();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    std::u16string lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        lines += std::u16string(line.begin(), line.end()) + u"\r\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    StoreLongString(array, lines);
}

} // namespace

void StmtWeb()
{
    if (AcceptKeyword("CONNECT"))
        return WebConnect();
    if (AcceptKeyword("SCAN"))
        return WebScan();
    if (AcceptKeyword("NTP"))
        return NotBuiltYet();
    if (!g_BoardOptions.wifi_connected) {
        SetInterpreterError("WEB: WiFi is not connected (see the WiFi Sim window)");
        return;
    }
    for (const char* word : {"MQTT", "TCP", "TRANSMIT", "UDP", "OPEN", "CLOSE", "SMTP", "REQUEST"}) {
        if (AcceptKeyword(word))
            return NotBuiltYet();
    }
    SetInterpreterError("Unknown WEB command: use CONNECT, NTP, SCAN, MQTT, TCP, TRANSMIT, UDP, OPEN, CLOSE, SMTP or "
                        "REQUEST");
}

} // namespace host
