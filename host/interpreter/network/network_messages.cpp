/*
 * Filters the simulated MQTT and UDP messages and hands those that pass to the running program.
 * Delivery checks the run, WiFi, packet loss, the broker connection and the subscriptions in turn,
 * and lists the outcome. A message then either sets the network values at once or, when an
 * interrupt is set for its kind, joins a queue that the interrupt source empties one message at a
 * time. The reset clears the broker, the queue and the values together.
 */
#include "host/interpreter/network/network_messages.h"

#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/frontend.h"
#include "platform/clock.h"

#include <algorithm>
#include <deque>

namespace host {
namespace {

struct NetworkEvent {
    NetworkKind kind;
    std::string source; // the topic, or the sender's address
    std::string message;
};

std::deque<NetworkEvent> g_NetworkEvents;
int64_t g_list_base = platform::ElapsedMilliseconds();

// Just one of topic and address changes; the other keeps what the last message of the other kind
// left there.
void SetNetworkValues(const NetworkEvent& event)
{
    (event.kind == NetworkKind::Mqtt ? g_NetworkValues.topic : g_NetworkValues.address) = event.source;
    g_NetworkValues.message = event.message;
}

bool IsSubscribed(const std::string& topic)
{
    return std::ranges::any_of(g_MqttBroker.filters,
                               [&](const std::string& filter) { return MatchTopicFilter(filter, topic); });
}

// The routine is the one named when the message is taken, not when it arrived.
std::string TakeNetworkEvent()
{
    // The values are set as the message leaves the queue, not on arrival, so the routine reads its
    // own message even with more waiting behind it.
    const NetworkEvent event = std::move(g_NetworkEvents.front());
    g_NetworkEvents.pop_front();
    SetNetworkValues(event);
    return event.kind == NetworkKind::Mqtt ? g_MqttBroker.interrupt : g_UdpInterrupt;
}

void ResetNetworkMessages()
{
    g_MqttBroker = {};
    g_UdpInterrupt.clear();
    g_NetworkEvents.clear();
    g_NetworkValues = {};
    g_list_base = platform::ElapsedMilliseconds();
}

const RunReset kReset{ResetNetworkMessages};
const InterruptSource kInterrupt{InterruptPriority::NetworkMessage, [] { return !g_NetworkEvents.empty(); },
                                 TakeNetworkEvent};

} // namespace

bool MatchTopicFilter(std::string_view filter, std::string_view topic)
{
    const std::vector<std::string> wanted = common::Split(filter, '/');
    const std::vector<std::string> levels = common::Split(topic, '/');
    for (size_t i = 0; i < wanted.size(); ++i) {
        // "a/#" matches "a" too: "#" is met at index 1 before the test for a missing level, which
        // would refuse "a/+".
        if (wanted[i] == "#")
            return true;
        if (i >= levels.size() || (wanted[i] != "+" && wanted[i] != levels[i]))
            return false;
    }
    // A topic with levels left over fails here: "a" against "a/b" passes the loop, with 1 level
    // wanted and 2 present.
    return wanted.size() == levels.size();
}

void DeliverNetworkMessage(NetworkKind kind, const std::string& source, const std::string& message)
{
    if (!IsProgramRunning())
        return SetStatusText("Messages: run the program first");
    if (!g_BoardOptions.wifi_connected)
        return AddNetworkMessageLine("dropped (WiFi is not connected): " + message);
    if (IsPacketLost())
        return AddNetworkMessageLine("lost (Packet loss): " + message);
    const bool mqtt = kind == NetworkKind::Mqtt;
    const std::string line = (mqtt ? "MQTT " : "UDP ") + source + " | " + message;
    if (mqtt && !g_MqttBroker.connected)
        return AddNetworkMessageLine(line + "   (dropped: the program isn't connected)");
    if (mqtt && !IsSubscribed(source))
        return AddNetworkMessageLine(line + "   (dropped: not subscribed)");
    AddNetworkMessageLine(line);
    NetworkEvent event{kind, source, message};
    if ((mqtt ? g_MqttBroker.interrupt : g_UdpInterrupt).empty())
        SetNetworkValues(event);
    else
        g_NetworkEvents.push_back(std::move(event));
}

void AddNetworkMessageLine(std::string_view text)
{
    AppendNetworkMessage(std::to_string(platform::ElapsedMilliseconds() - g_list_base) + " " + std::string(text));
}

std::string MqttBrokerStatusText()
{
    if (!g_MqttBroker.connected)
        return "The program isn't connected (WEB MQTT CONNECT)";
    std::string text = "The program is connected to the broker. Subscribed to: ";
    for (const std::string& filter : g_MqttBroker.filters)
        text += filter + "  ";
    return g_MqttBroker.filters.empty() ? text + "(nothing yet)" : text;
}

} // namespace host
