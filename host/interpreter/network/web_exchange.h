// The one HTTP exchange of the Web Browser window with the program's web server, and the texts of HTTP that both
// ends build. The server is the program on the host interpreter (connections 1 to 4) or a network core (0).
// All on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct WebExchange {
    int connection = 0;
    int next_connection = 1; // runs 1, 2, 3, 4, 1 ...
    bool open = false;       // from the request until the reply is complete, lost or refused
    std::string request;     // CR LF line ends
    bool request_unread = false;
    std::string reply; // bytes, as the server sent them
    int64_t start_ms = 0;
    bool interrupt_pending = false;
    int64_t due_ms = 0;
    bool waiting_for_core = false;
    std::string tcp_interrupt; // WEB TCP INTERRUPT; empty for none
    std::string last_path;
};

inline WebExchange g_WebExchange;

// The PC's end of the core's forward to the board's port 80.
inline constexpr std::string_view kLoopbackHost = "127.0.0.1";
inline constexpr int kWebForwardPort = 8080;

// "http://host[:port]/path", "/path" or "path" to the path alone.
std::string BrowserPathOf(std::string_view address);
std::string BuildBrowserRequest(std::string_view path);

// The program on the host interpreter is the server: it gets the request in its WEB TCP INTERRUPT, as soon as the
// simulated latency has passed.
void SendHostBrowserRequest(const std::string& path);

// "--- request (...) ---" and the request, as the raw view shows an exchange that is still waiting.
std::string WaitingExchangeText(std::string_view to_whom);

// Ends the open exchange and shows the reply in the Web Browser window.
void CompleteBrowserReply();

std::string BuildHttpResponseHeader(int status, std::string_view content_type, size_t length);
std::string EscapeHtml(std::string_view text);

// Every {expression} of a page replaced by its value. Braces around nothing, around a line end, a ";" or another
// "{" stay, so that style sheets and scripts pass. An expression that fails stays too, with a line in the WiFi log.
std::string ExpandTransmitPage(std::string_view page);

// A base reference to the board's address, so that the page's relative links come back to the board.
std::string InsertWebBaseHref(std::string_view page);
std::string BoardBaseUrl();

} // namespace host
