/*
 * Carries one request from the simulated Web Browser to the program and the reply back to the
 * window, and builds the HTTP and HTML text for both. Sending fills the shared exchange record and
 * marks an interrupt as pending; the interrupt source hands over the program's routine once the
 * latency has passed. The web statements read the request and collect reply bytes in the same
 * record, and completing it parses them, shows the page and closes the exchange. Page expansion
 * runs the interpreter's evaluator on text from a file, so it has to keep errors and scanner state
 * to itself.
 */
#include "host/interpreter/network/web_exchange.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/frontend.h"
#include "platform/clock.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// A status that isn't listed gives an empty phrase, so the status line for 418 ends right after
// "418 ".
std::string ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return {};
    }
}

struct ParsedReply {
    std::string status = "(no HTTP header)";
    std::string content_type;
    std::string body;
};

ParsedReply ParseReply(const std::string& reply)
{
    ParsedReply parsed;
    const size_t header_end = reply.find(kHeaderEnd);
    // Both the prefix and the blank line are needed; otherwise the entire reply counts as body, so
    // what a program sends without a header is still shown.
    if (!reply.starts_with("HTTP/") || header_end == std::string::npos) {
        parsed.body = reply;
        return parsed;
    }
    const std::string_view header = std::string_view(reply).substr(0, header_end);
    parsed.body = reply.substr(header_end + kHeaderEnd.size());
    parsed.status = std::string(header.substr(0, header.find('\r')));
    // Splitting at CR leaves an LF at the front of the later lines, which Trim takes off. Index 0
    // is the status line, so the search starts at 1.
    const std::vector<std::string> lines = common::Split(header, '\r');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = common::Trim(lines[i]);
        if (common::StartsWithIgnoringCase(line, "content-type:")) {
            // 13 is the length of "content-type:". The type is lowercased because PageOfReply
            // looks for "html" in lower case.
            std::string type(common::Trim(line.substr(13)));
            std::ranges::transform(type, type.begin(), common::ToLower<char>);
            parsed.content_type = type;
        }
    }
    return parsed;
}

std::string PageOfReply(const std::string& reply, const ParsedReply& parsed)
{
    if (reply.empty())
        return "<p><i>The connection was closed with no reply.</i></p>";
    const std::string_view body = common::TrimLeft(parsed.body);
    // A reply without a type counts as HTML if its trimmed body starts with "<". With a type such
    // as text/plain the same body is escaped and shown as source.
    if (parsed.content_type.find("html") != std::string::npos ||
        (parsed.content_type.empty() && body.starts_with('<')))
        return parsed.body;
    if (parsed.body.empty())
        return "<h3>" + EscapeHtml(parsed.status) + "</h3>";
    return "<pre>" + EscapeHtml(parsed.body) + "</pre>";
}

std::string ConnectionTitle()
{
    return "--- request (connection " + std::to_string(g_WebExchange.connection) + ") ---\r\n";
}

// The program's WEB TCP INTERRUPT runs once the latency has passed.
bool IsWebRequestDue()
{
    return g_WebExchange.interrupt_pending && platform::ElapsedMilliseconds() >= g_WebExchange.due_ms;
}

std::string TakeWebRequest()
{
    g_WebExchange.interrupt_pending = false;
    return g_WebExchange.tcp_interrupt;
}

// The connection counter isn't reset, so numbering goes on from one run to the next. Clearing open
// makes later sends to the old number do nothing.
void ResetWebExchange()
{
    g_WebExchange.open = false;
    g_WebExchange.interrupt_pending = false;
    g_WebExchange.tcp_interrupt.clear();
}

const RunReset kReset{ResetWebExchange};
const InterruptSource kInterrupt{InterruptPriority::WebRequest, IsWebRequestDue, TakeWebRequest};

} // namespace

std::string BrowserPathOf(std::string_view address)
{
    std::string_view path = common::Trim(address);
    if (common::StartsWithIgnoringCase(path, "http://")) {
        const size_t slash = path.find('/', 7);
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

std::string BuildBrowserRequest(std::string_view path)
{
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: " + g_BoardOptions.wifi_ip_address +
           "\r\nUser-Agent: Quillon Web Browser\r\nAccept: text/html,*/*\r\nConnection: close\r\n\r\n";
}

std::string WaitingExchangeText(std::string_view to_whom)
{
    return "--- request (" + std::string(to_whom) + ") ---\r\n" + g_WebExchange.request + "--- waiting for the reply ---";
}

void SendHostBrowserRequest(const std::string& path)
{
    if (!g_BoardOptions.wifi_connected)
        return SetBrowserStatus("WiFi is not connected (see the WiFi Sim window)");
    if (!IsRunActive() || g_WebExchange.tcp_interrupt.empty())
        return SetBrowserStatus("Nothing answers at http://" + g_BoardOptions.wifi_ip_address +
                                ": run a program that sets WEB TCP INTERRUPT");
    // A new request takes over the record even if the last one is unanswered; the changed number
    // makes the program's replies to the old one miss.
    WebExchange& exchange = g_WebExchange;
    exchange.connection = exchange.next_connection;
    exchange.next_connection = exchange.next_connection % 4 + 1;
    exchange.request = BuildBrowserRequest(path);
    exchange.reply.clear();
    exchange.start_ms = platform::ElapsedMilliseconds();
    exchange.waiting_for_core = false;
    ShowBrowserExchange(WaitingExchangeText("connection " + std::to_string(exchange.connection)));
    if (IsPacketLost()) {
        // A lost request has already used up its number, but the exchange is closed, so no
        // interrupt runs and no reply is accepted for it.
        exchange.open = exchange.interrupt_pending = false;
        AddWifiLogLine("Browser: GET " + path + " lost");
        return SetBrowserStatus("The request was lost (Packet loss in the WiFi Sim window). Try again.");
    }
    exchange.open = exchange.request_unread = exchange.interrupt_pending = true;
    exchange.due_ms = exchange.start_ms + g_SimWifi.latency_ms;
    AddWifiLogLine("Browser: GET " + path + " on connection " + std::to_string(exchange.connection));
    SetBrowserStatus("Waiting for the Netwren ...");
}

void CompleteBrowserReply()
{
    WebExchange& exchange = g_WebExchange;
    if (!exchange.open)
        return;
    // An exchange completes once: a WEB TCP CLOSE after a WEB TRANSMIT finds open false and
    // returns above.
    exchange.open = false;
    exchange.interrupt_pending = false;
    const ParsedReply parsed = ParseReply(exchange.reply);
    ShowBrowserExchange(ConnectionTitle() + exchange.request + "--- reply ---\r\n" + exchange.reply);
    ShowBrowserPage(InsertWebBaseHref(PageOfReply(exchange.reply, parsed)), BoardBaseUrl());
    SetBrowserStatus(parsed.status + "   (" + std::to_string(platform::ElapsedMilliseconds() - exchange.start_ms) +
                     " ms)");
    // Counts UTF-16 units, which can be fewer than the bytes in Content-Length: "é" is 1 here and
    // 2 there.
    AddWifiLogLine("Browser: reply " + parsed.status + ", " + std::to_string(common::ToUtf16(parsed.body).size()) +
                   " characters");
}

std::string BuildHttpResponseHeader(int status, std::string_view content_type, size_t length)
{
    std::string header = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\nServer: Netwren\r\n";
    if (!content_type.empty())
        header += "Content-Type: " + std::string(content_type) + "\r\n";
    return header + "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string ExpandTransmitPage(std::string_view page)
{
    // The guard must come before the first SetStatementText, which puts an expression of the page
    // where the text of the running statement was.
    const ScannerGuard keep_statement;
    std::string expanded;
    size_t from = 0;
    for (;;) {
        const size_t open = page.find('{', from);
        const size_t close = open == page.npos ? page.npos : page.find('}', open + 1);
        if (close == page.npos)
            break;
        expanded += page.substr(from, open - from);
        const std::string_view inside = page.substr(open + 1, close - open - 1);
        // Just the "{" is copied and the search goes on right behind it, so an inner expression
        // still gets its turn: in "a{b {X} c}" the first "{" stays and {X} is replaced.
        if (common::Trim(inside).empty() || inside.find_first_of("\n;{") != inside.npos) {
            expanded += '{';
            from = open + 1;
            continue;
        }
        SetStatementText(common::ToUtf16(inside));
        const InterpValue value = EvalExpression();
        if (!ErrorPending() && !AtStatementEnd())
            SetInterpreterError("extra text");
        // The message is logged before the error is cleared. Clearing it lets the statement carry
        // on, and the next expression isn't taken for failed.
        if (ErrorPending()) {
            expanded += page.substr(open, close - open + 1);
            AddWifiLogLine("TRANSMIT PAGE: {" + std::string(inside) + "} left as it is (" + g_InterpError.message +
                           ")");
            ClearInterpreterError();
        } else {
            expanded += value.IsString() ? common::ToUtf8(value.text) : FormatNumber(value.number);
        }
        from = close + 1;
    }
    return expanded + std::string(page.substr(from));
}

std::string BoardBaseUrl()
{
    return "http://" + g_BoardOptions.wifi_ip_address + "/";
}

std::string InsertWebBaseHref(std::string_view page)
{
    const std::string base = "<base href=\"" + BoardBaseUrl() + "\">";
    // Lowercasing byte by byte keeps the length, so positions found in the copy hold for the page.
    // In "<HTML><HEAD>" the tag starts at 6 and ends at 11, and the base goes in at 12.
    std::string lower(page);
    std::ranges::transform(lower, lower.begin(), common::ToLower<char>);
    const size_t head = lower.find("<head");
    const size_t end = head == std::string::npos ? head : lower.find('>', head);
    if (end == std::string::npos)
        return base + std::string(page);
    return std::string(page.substr(0, end + 1)) + base + std::string(page.substr(end + 1));
}

} // namespace host
