// The windows of the simulated network: WiFi Sim, Network Messages and the Web Browser. GUI thread only.
#pragma once

#include <string>
#include <string_view>

namespace host {

void ShowNetworkMessagesWindow(bool shown);
void ShowWebBrowserWindow(bool shown);

// A GET of the address's path to the program's web server: the program on the host interpreter, or the network
// core's server through the PC's forwarded port. The outcome shows in the Web Browser window.
void SendBrowserRequest(std::string_view address);

// Whether a replay of a network log is running, and its lines, for the tests and the Stop button.
bool IsNetworkReplayActive();

} // namespace host
