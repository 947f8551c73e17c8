// The program's side of the simulated network messages: the MQTT broker that the host plays, the UDP interrupt, and
// the queue of messages on their way to the program's interrupt SUBs. All on the GUI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class NetworkKind { Mqtt = 1, Udp = 2 };

struct MqttBroker {
    bool connected = false;
    std::string interrupt;            // SUB or label; empty for none
    std::vector<std::string> filters; // each once, in the order subscribed
};

inline MqttBroker g_MqttBroker;
inline std::string g_UdpInterrupt;

// What the last delivered message set: KX.TOPIC$, KX.ADDRESS$ and KX.MESSAGE$, as UTF-8.
struct NetworkValues {
    std::string topic;
    std::string address;
    std::string message;
};

inline NetworkValues g_NetworkValues;

// MQTT's rules: "+" stands for one level, "#" for the rest (none included); levels compare exactly.
bool MatchTopicFilter(std::string_view filter, std::string_view topic);

// A message for the running program, from the Network Messages window, a replay or the program's own PUBLISH.
// The outcome is listed in the window; one that arrives while nothing runs only sets the status bar.
void DeliverNetworkMessage(NetworkKind kind, const std::string& source, const std::string& message);

// Lists "ms text", the milliseconds counted from the start of the run.
void AddNetworkMessageLine(std::string_view text);

// What the window's broker line says.
std::string MqttBrokerStatusText();

} // namespace host
