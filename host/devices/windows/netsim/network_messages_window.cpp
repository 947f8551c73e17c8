// The Network Messages window, the other end of the program's messaging: MQTT messages and UDP packets for the
// program, the reply that a TCP client request gets, and the timed list of everything sent and received, which can
// be saved and replayed with its timing.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/netsim/netsim_windows.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/network/network_messages.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <deque>
#include <filesystem>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::NetworkMessages};
constexpr ui::Label kBrokerStatus{kWindow, 294};
constexpr ui::TextField kTopic{kWindow, 296};
constexpr ui::TextField kMessage{kWindow, 298};
constexpr ui::Button kSendMqtt{kWindow, 299};
constexpr ui::TextField kFrom{kWindow, 302};
constexpr ui::TextField kPacket{kWindow, 304};
constexpr ui::Button kSendUdp{kWindow, 305};
constexpr ui::TextEditor kTcpReply{kWindow, 307};
constexpr ui::Log kList{kWindow, 309};
constexpr ui::Button kSaveLog{kWindow, 310};
constexpr ui::Button kReplayFile{kWindow, 311};
constexpr ui::Button kStopReplay{kWindow, 312};

constexpr int kListRows = 100000;
// The header begins with #, so a saved file can be replayed as it is: the reader skips this line
// like any other remark.
constexpr std::string_view kLogHeader = "# Quillon network log: ms KIND topic-or-address | message. Lines with # (what "
                                        "the program sent) are skipped by Replay.\r\n";
constexpr std::string_view kDefaultTcpReply =
    "HTTP/1.1 200 OK\nContent-Type: application/json\n\n{\"city\":\"Sydney\",\"temp\":21.5}";

// What the list adds to a message that did not reach the program. A replay passes such lines over.
constexpr std::string_view kDropNotes[] = {"   (dropped: the program isn't connected)", "   (dropped: not subscribed)"};

struct ReplayLine {
    int64_t due_ms; // from the start of the replay
    std::string rest;
};

// Lines wait in file order and only the front one is ever compared with the clock. The tick
// handler, the Stop button and the file reader all work on this one state, so there is at most one
// replay at a time.
struct Replay {
    std::deque<ReplayLine> queue;
    int64_t start_ms = 0;
    bool active = false;
};

Replay g_replay;

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The note must stand at the very end, so a message that merely quotes it in the middle is still
// replayed.
bool IsDropped(std::string_view line)
{
    return std::ranges::any_of(kDropNotes, [&](std::string_view note) { return line.ends_with(note); });
}

// The whole first field must be a number, otherwise the result is 0: "1500 MQTT a" gives 1500,
// "12.7 UDP b" gives 12 and "12ms GET c" gives 0. The copy is needed because strtod wants a
// terminated string. The empty test is needed too, since for an empty field strtod stops at its
// end and would seem to have read it all.
int64_t LeadingNumber(std::string_view line)
{
    const std::string field(line.substr(0, line.find(' ')));
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && !field.empty() ? static_cast<int64_t>(value) : 0;
}

void SaveNetworkLog()
{
    std::optional<std::string> path =
        ui::AskSaveFile("Save the network log", "network_log.txt", "Text (*.txt)|*.txt");
    if (!path || path->empty())
        return;
    // Only a name without an extension gets one: "mylog" becomes "mylog.txt" and "mylog.csv"
    // stays.
    if (std::filesystem::path(*path).extension().empty())
        *path += ".txt";
    std::string text = kList.Text();
    std::erase(text, '\r');
    if (platform::WriteFileAtomically(*path, std::string(kLogHeader) + text))
        SetStatusText("Saved " + FileName(*path));
    else
        SetStatusText("Cannot write " + *path);
}

void ReplayNetworkMessages()
{
    const std::optional<std::string> path = ui::AskOpenFile("Replay network messages", {},
                                                            "Text (*.txt)|*.txt|All files (*.*)|*.*");
    if (!path || path->empty())
        return;
    const std::optional<std::string> text = platform::ReadFile(*path);
    if (!text)
        return SetStatusText("Cannot open " + *path);
    // The old queue is dropped only once the new file has been read, so a cancelled dialog or an
    // unreadable file leaves a running replay alone.
    g_replay.queue.clear();
    std::optional<int64_t> base;
    for (const std::string& raw : common::SplitLines(*text)) {
        const std::string_view line = common::Trim(raw);
        if (line.empty() || line.starts_with('#') || IsDropped(line))
            continue;
        const int64_t time = LeadingNumber(line);
        // The first line kept sets the zero point, so the replay doesn't sit through the time
        // before it. Times of 5000, 5250 and 6100 become 0, 250 and 1100 ms.
        base = base.value_or(time);
        const size_t space = line.find(' ');
        // A line without a space has nothing after its time. It is queued and counted with an
        // empty text, which ReplayOneLine then ignores.
        g_replay.queue.push_back({time - *base, std::string(space == line.npos ? "" : line.substr(space + 1))});
    }
    // The clock starts after the file has been parsed, so reading a long file doesn't make the
    // first lines late.
    g_replay.start_ms = platform::ElapsedMilliseconds();
    // A file with no usable lines leaves the replay inactive, so the count of 0 is reported but no
    // finishing line follows.
    g_replay.active = !g_replay.queue.empty();
    AddNetworkMessageLine("# replaying " + FileName(*path) + " (" + std::to_string(g_replay.queue.size()) +
                          " messages)");
}

// Takes a line without its time, such as "mqtt home/lamp | on | dim". The kind is put in capitals,
// and only the first bar divides, so the topic is "home/lamp" and the message "on | dim". Without
// a bar the message is empty. A GET uses just the part before the bar, and an unknown kind is
// passed over.
void ReplayOneLine(std::string_view rest)
{
    const size_t space = rest.find(' ');
    std::string kind(rest.substr(0, space));
    std::ranges::transform(kind, kind.begin(), common::ToUpper<char>);
    const std::string_view text = space == rest.npos ? std::string_view() : common::Trim(rest.substr(space + 1));
    const size_t bar = text.find('|');
    const std::string source(common::Trim(text.substr(0, bar)));
    const std::string message(bar == text.npos ? std::string_view() : common::Trim(text.substr(bar + 1)));
    if (kind == "MQTT")
        DeliverNetworkMessage(NetworkKind::Mqtt, source, message);
    else if (kind == "UDP")
        DeliverNetworkMessage(NetworkKind::Udp, source, message);
    else if (kind == "GET")
        SendBrowserRequest(source);
}

// Every line that is due goes at once, so the timing is as good as the 60 ms timer.
void PumpNetworkReplay()
{
    if (!g_replay.active)
        return;
    // The clock is read again for every line, so lines that fall due during a slow delivery go out
    // in the same tick. A line whose time is earlier than the one in front of it still waits for
    // that one, which keeps the file's order.
    while (!g_replay.queue.empty() &&
           platform::ElapsedMilliseconds() - g_replay.start_ms >= g_replay.queue.front().due_ms) {
        // The line is taken out of the queue before it is delivered, so the text being handled no
        // longer depends on the queue, whatever the delivery sets off.
        const std::string rest = std::move(g_replay.queue.front().rest);
        g_replay.queue.pop_front();
        ReplayOneLine(rest);
    }
    // Checked in the same tick as the last delivery, so IsNetworkReplayActive turns false without
    // waiting for another tick.
    if (g_replay.queue.empty()) {
        g_replay.active = false;
        AddNetworkMessageLine("# replay finished");
    }
}

void StopReplay()
{
    if (!g_replay.active)
        return;
    // One assignment empties the queue and clears the active flag, so the next tick returns at
    // once. Pressing Stop with nothing running returns above and adds no line to the log.
    g_replay = {};
    AddNetworkMessageLine("# replay stopped");
}

void Create()
{
    using namespace ui;
    const auto mqtt = Column({
        kBrokerStatus.Create(),
        Row({Caption("Topic"), kTopic.Create("quillon/test").Width(180), Caption("Message"),
             kMessage.Create("Hello").Grow()}),
        Row({kSendMqtt.Create("Send to the program").OnClick([] {
                 // Spaces around the topic are removed, as ReplayOneLine does with a topic from a
                 // file, but the message goes out exactly as typed.
                 DeliverNetworkMessage(NetworkKind::Mqtt, std::string(common::Trim(kTopic.Text())), kMessage.Text());
             }),
             Stretch()}),
    });
    const auto udp = Column({
        Row({Caption("From"), kFrom.Create("192.168.1.20").Width(120), Caption("Packet"), kPacket.Create("ping").Grow()}),
        Row({kSendUdp.Create("Send to the program").OnClick([] {
                 DeliverNetworkMessage(NetworkKind::Udp, std::string(common::Trim(kFrom.Text())), kPacket.Text());
             }),
             Stretch()}),
    });
    CreateDeviceWindow(kWindow, "Quillon - Network Messages", {560, 600},
                       Column({
                           Group("MQTT broker", mqtt),
                           Group("UDP", udp),
                           Group("Reply to WEB TCP CLIENT REQUEST", kTcpReply.Create(kDefaultTcpReply).Height(98)),
                           Caption("Log (ms since the program started; # = sent by the program)"),
                           kList.Create(kListRows).Grow(),
                           Row({kSaveLog.Create("Save Log...").OnClick(SaveNetworkLog),
                                kReplayFile.Create("Replay File...").OnClick(ReplayNetworkMessages),
                                kStopReplay.Create("Stop Replay").OnClick(StopReplay), Stretch()}),
                       }));
}

void Start()
{
    // The broker label is created without a text and gets it from ShowMqttBrokerStatus when the
    // window is shown.
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowMqttBrokerStatus});
    ui::OnTick(ui::FastTick::NetworkReplay, PumpNetworkReplay);
}

const ui::Feature kFeature({.start = Start});

} // namespace

void ShowNetworkMessagesWindow(bool shown)
{
    ShowDeviceWindow(kWindow, shown);
    // Activating is only for showing; a window that has just been hidden must not be given the
    // focus.
    if (shown)
        kWindow.Activate();
}

bool IsNetworkReplayActive()
{
    return g_replay.active;
}

void AppendNetworkMessage(std::string_view row)
{
    kList.Append(row);
}

void ShowMqttBrokerStatus()
{
    kBrokerStatus.SetText(MqttBrokerStatusText());
}

// The reply lives only in the editor. Until the window has been created the result is empty, and
// kDefaultTcpReply isn't used in its place.
std::string GetTcpReplyText()
{
    return kTcpReply.Exists() ? kTcpReply.Text() : std::string();
}

} // namespace host
