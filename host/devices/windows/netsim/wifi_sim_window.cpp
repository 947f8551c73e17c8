// The WiFi Sim window: the simulated networks that WEB SCAN finds, the board's connection to one of them, and the
// conditions of the simulated air (signal, latency, packet loss, a fixed NTP time), with the WiFi log.
#include "common/text/ascii.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/sim_wifi.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/netsim/netsim_windows.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/network/web_exchange.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <ctime>

namespace host {
namespace {

// Lets the user edit the simulated networks in g_SimWifiNetworks and the settings in g_SimWifi and
// g_BoardOptions. Gadget handlers write these shared globals first, and most then call
// ShowWifiStatus, which rebuilds the rows, the connection line and the value texts from them. The
// index g_SimWifi.selected ties the list to the edit fields, Remove and Connect, and may be -1 or
// out of date, so it goes through IsValidRow before use. Connecting and dropping are left to
// ConnectSimWifi and DisconnectSimWifi.
constexpr ui::Window kWindow{ui::HostWindowId::WifiSim};
constexpr ui::List kNetworkList{kWindow, 254};
constexpr ui::TextField kName{kWindow, 256};
constexpr ui::TextField kPassword{kWindow, 258};
constexpr ui::TextField kChannel{kWindow, 260};
constexpr ui::Combo kSecurity{kWindow, 261};
constexpr ui::Button kAddUpdate{kWindow, 262};
constexpr ui::Button kRemove{kWindow, 263};
constexpr ui::Label kConnection{kWindow, 265};
constexpr ui::Button kConnect{kWindow, 266};
constexpr ui::Button kDrop{kWindow, 267};
constexpr ui::TextField kIpAddress{kWindow, 269};
constexpr ui::TextField kGateway{kWindow, 271};
constexpr ui::Slider kSignal{kWindow, 273};
constexpr ui::Label kSignalText{kWindow, 274};
constexpr ui::Slider kLatency{kWindow, 277};
constexpr ui::Label kLatencyText{kWindow, 278};
constexpr ui::Slider kPacketLoss{kWindow, 280};
constexpr ui::Label kPacketLossText{kWindow, 281};
constexpr ui::TextField kNtpTime{kWindow, 283};
constexpr ui::Log kWifiLog{kWindow, 285};
constexpr ui::Button kWebBrowser{kWindow, 286};
constexpr ui::Button kMessages{kWindow, 287};

// The signal slider runs from 0 to 65, so adding this floor gives -95 to -30 dBm.
constexpr int kSignalFloor = -95; // dBm at the slider's left end
// Compared with "less than": a connection stays at -90 dBm (slider at 5) and drops at -91 (slider
// at 4).
constexpr int kWeakestJoin = -90;
constexpr int kLogRows = 100000; // the log is the user's record of the session

// The security drop-down lists WPA2 first.
enum SecurityEntry { kWpa2Entry = 0, kOpenEntry = 1 };

// The size is cast to int so that a row of -1 compares as negative, not as a huge unsigned number.
bool IsValidRow(int row)
{
    return row >= 0 && row < static_cast<int>(g_SimWifiNetworks.size());
}

// An invalid row leaves the fields as they are, so text the user has typed survives the loss of a
// selection.
void ShowWifiNetworkFields(int row)
{
    if (!IsValidRow(row))
        return;
    const SimWifiNetwork& network = g_SimWifiNetworks[row];
    kName.SetText(network.name);
    kPassword.SetText(network.password);
    kChannel.SetText(std::to_string(network.channel));
    kSecurity.Select(network.security ? kWpa2Entry : kOpenEntry);
}

void OnNetworkChosen()
{
    // Stored without a check: the functions that use the index test it themselves.
    g_SimWifi.selected = kNetworkList.Selected();
    ShowWifiNetworkFields(g_SimWifi.selected);
}

// The trimmed name is the key. A known name is updated in place and a new one is appended, so
// typing another name over a chosen network adds a second entry and does not rename the first.
void AddOrUpdateNetwork()
{
    const std::string ssid(common::Trim(kName.Text()));
    if (ssid.empty())
        return SetStatusText("WiFi Sim: type a network name first");
    int row = FindSimWifiNetwork(ssid);
    if (row < 0) {
        // The limit is tested only for a new name, so existing networks can still be changed when
        // the list is full.
        if (static_cast<int>(g_SimWifiNetworks.size()) >= kMaxSimWifiNetworks)
            return SetStatusText("WiFi Sim: " + std::to_string(kMaxSimWifiNetworks) + " networks at most");
        g_SimWifiNetworks.push_back({.name = ssid, .signal = -60});
        row = static_cast<int>(g_SimWifiNetworks.size()) - 1;
    }
    // Taken after the push_back above, which may move the vector's elements and would leave an
    // earlier reference dangling.
    SimWifiNetwork& network = g_SimWifiNetworks[row];
    network.password = kPassword.Text();
    // atoi gives 0 for a blank field, so blank falls back to channel 6 like other values outside 1
    // to 13: 11 stays 11, 14 becomes 6.
    const int channel = std::atoi(kChannel.Text().c_str());
    network.channel = channel >= 1 && channel <= 13 ? channel : 6;
    network.security = kSecurity.Selected() == kWpa2Entry ? 1 : 0;
    // Set before ShowWifiStatus, which selects this row again after it has refilled the list.
    g_SimWifi.selected = row;
    AddWifiLogLine("Network " + ssid + " saved");
    ShowWifiStatus();
}

void RemoveNetwork()
{
    const int row = g_SimWifi.selected;
    if (!IsValidRow(row))
        return;
    // Copied, not referenced, because the erase destroys the element and the name is still needed
    // for the log and the comparison below.
    const std::string ssid = g_SimWifiNetworks[row].name;
    g_SimWifiNetworks.erase(g_SimWifiNetworks.begin() + row);
    // After the erase the same index would mean the following network, or lie past the end, so the
    // selection is dropped.
    g_SimWifi.selected = -1;
    AddWifiLogLine("Network " + ssid + " removed");
    // The board refers to its network by name, not by row, so removing other rows leaves its
    // connection alone.
    if (ssid == g_BoardOptions.wifi_ssid)
        DisconnectSimWifi(ssid + " was removed");
    ShowWifiStatus();
}

void ConnectChosenNetwork()
{
    const int row = g_SimWifi.selected;
    // With no valid row chosen, Connect tries the name already held in the board's options.
    const std::string ssid = IsValidRow(row) ? g_SimWifiNetworks[row].name : g_BoardOptions.wifi_ssid;
    // An empty result means success. Other text counts as failure, and the status bar shows this
    // general message in place of it.
    if (!ConnectSimWifi(ssid, {}, false).empty())
        SetStatusText("WiFi Sim: could not connect to " + ssid);
}

void OnSignalMoved()
{
    // Slider position 35 becomes 35 - 95 = -60 dBm.
    g_SimWifi.connected_signal = kSignal.Value() + kSignalFloor;
    // Done before ShowWifiStatus, so that the connection line and the Drop button are drawn after
    // the disconnection.
    if (g_BoardOptions.wifi_connected && g_SimWifi.connected_signal < kWeakestJoin)
        DisconnectSimWifi("the signal is too weak");
    ShowWifiStatus();
}

// Serves both sliders: moving one stores the values of both, which does no harm as the other still
// holds its current value.
void OnConditionsMoved()
{
    g_SimWifi.latency_ms = kLatency.Value();
    g_SimWifi.packet_loss = kPacketLoss.Value();
    ShowWifiStatus();
}

// On a network core in console mode the board's own server answers on the PC's port: any browser will do.
void OpenWebBrowser()
{
    if (BoardDeviceLink().ServesWebOnPcPort())
        return ui::OpenInBrowser("http://" + std::string(kLoopbackHost) + ":" + std::to_string(kWebForwardPort) + "/");
    ShowWebBrowserWindow(true);
}

std::string Masked(const SimWifiNetwork& network)
{
    // One star per character, so an eight-character password shows eight stars. An open network
    // shows an empty cell even if a password is stored for it.
    return network.security ? std::string(network.password.size(), '*') : std::string();
}

// Builds the three groups first and then places them in the window. Sliders and address fields
// start from the current globals, so creating the window changes no setting.
void Create()
{
    using namespace ui;
    const auto networks = Column({
        kNetworkList
            .Create({{"Network", 130}, {"Password", 100}, {"Signal", 70}, {"Channel", 60}, {"Security", 60}})
            .Height(104)
            .OnChange(OnNetworkChosen),
        Row({Caption("Name"), kName.Create().Width(140), Caption("Password"),
             kPassword.Create({}, FieldStyle::Password).Grow(), Caption("Ch"),
             kChannel.Create("6", FieldStyle::Digits).Width(40)}),
        Row({kSecurity.Create({"WPA2", "Open"}, kWpa2Entry).Width(80),
             kAddUpdate.Create("Add / Update").OnClick(AddOrUpdateNetwork),
             kRemove.Create("Remove").OnClick(RemoveNetwork), Stretch()}),
    });
    const auto connection = Column({
        kConnection.Create(),
        Row({kConnect.Create("Connect")
                 .Tip("Connect to the chosen network, as if OPTION WIFI had been set for it")
                 .OnClick(ConnectChosenNetwork),
             kDrop.Create("Drop WiFi").OnClick([] { DisconnectSimWifi("dropped in the WiFi Sim window"); }),
             kWebBrowser.Create("Web Browser...")
                 .Tip("Send requests to the program's web server (WEB TCP INTERRUPT)")
                 .OnClick(OpenWebBrowser),
             kMessages.Create("Messages...")
                 .Tip("MQTT messages, UDP packets, replies for TCP CLIENT REQUEST, save and replay")
                 .OnClick([] { ShowNetworkMessagesWindow(true); })}),
        Form({
            {"IP address", Row({kIpAddress.Create(g_BoardOptions.wifi_ip_address).Width(120)
                                    .OnChange([] {
                                        // Runs while the user types. ShowWifiStatus skips this
                                        // field as long as it has the focus, so trimming the
                                        // stored value does not disturb the text or the caret.
                                        g_BoardOptions.wifi_ip_address = common::Trim(kIpAddress.Text());
                                        ShowWifiStatus();
                                    }),
                                Caption("Gateway"),
                                kGateway.Create(g_SimWifi.gateway).Width(120).OnChange([] {
                                    g_SimWifi.gateway = common::Trim(kGateway.Text());
                                }),
                                Stretch()})},
            {"Signal", Row({kSignal.Create(0, 65, g_SimWifi.connected_signal - kSignalFloor).Grow().OnChange(
                                OnSignalMoved),
                            kSignalText.Create().Width(86)})},
        }),
    });
    const auto conditions = Form({
        {"Latency", Row({kLatency.Create(0, 2000, g_SimWifi.latency_ms).Grow().OnChange(OnConditionsMoved),
                         kLatencyText.Create().Width(86)})},
        {"Packet loss", Row({kPacketLoss.Create(0, 100, g_SimWifi.packet_loss).Grow().OnChange(OnConditionsMoved),
                             kPacketLossText.Create().Width(86)})},
        {"NTP time", Row({kNtpTime.Create(g_SimWifi.ntp_time).Width(150).OnChange([] {
                              // Kept as trimmed text; the date format is not checked here.
                              g_SimWifi.ntp_time = common::Trim(kNtpTime.Text());
                          }),
                          Caption("dd/mm/yyyy hh:mm:ss  (blank: PC clock)"), Stretch()})},
    });
    CreateDeviceWindow(kWindow, "Quillon - WiFi Sim", {470, 640},
                       Column({
                           AlwaysOnTopBox(kWindow),
                           Group("Networks (what WEB SCAN finds)", networks),
                           Group("Connection", connection),
                           Group("Conditions", conditions),
                           kWifiLog.Create(kLogRows).Grow(),
                       }));
    // Has to follow CreateDeviceWindow, since it writes into gadgets that the layout creates. With
    // no valid selection the fields keep their initial values.
    ShowWifiNetworkFields(g_SimWifi.selected);
}

void Start()
{
    // ShowWifiStatus fills the list and the value texts, which Create leaves empty, so it is
    // registered to run when the window is shown.
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowWifiStatus});
}

const ui::Feature kFeature({.start = Start});

} // namespace

// Lines that come before the log gadget exists are dropped, not kept for later.
void AddWifiLogLine(std::string_view text)
{
    if (!kWifiLog.Exists())
        return;
    // The stamp needs 11 bytes: eight for the time, two spaces and the terminating null.
    char time_of_day[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(time_of_day, sizeof time_of_day, "%H:%M:%S  ", std::localtime(&now));
    kWifiLog.Append(time_of_day + std::string(text));
}

// Reads the globals and writes only to gadgets, so other code may call it after a change to the
// WiFi state. It does nothing until the window exists.
void ShowWifiStatus()
{
    if (!kWindow.Exists())
        return;
    std::vector<ui::ListRow> rows;
    for (int i = 0; const SimWifiNetwork& network : g_SimWifiNetworks) {
        // The i++ moves the index on once per network, in step with the range loop. A further use
        // of i after it in this row would name the next network.
        rows.push_back({network.name, Masked(network), std::to_string(GetSimWifiSignal(i++)) + " dBm",
                        std::to_string(network.channel), network.security ? "WPA2" : "Open"});
    }
    kNetworkList.SetRows(rows);
    // Refilling the list replaces its rows, so the selection is set again from the stored index.
    if (IsValidRow(g_SimWifi.selected))
        kNetworkList.Select(g_SimWifi.selected);
    const BoardOptions& options = g_BoardOptions;
    kConnection.SetText(options.wifi_connected ? "Connected to " + options.wifi_ssid + "   IP " +
                                                     options.wifi_ip_address + "   gateway " + g_SimWifi.gateway
                                               : "Not connected (WEB commands that need the network give an error)");
    kDrop.Enable(options.wifi_connected);
    // Overwriting the field during typing would replace the user's text with the trimmed copy, for
    // instance removing a space just typed.
    if (!kIpAddress.HasFocus())
        kIpAddress.SetText(options.wifi_ip_address);
    kSignalText.SetText(std::to_string(g_SimWifi.connected_signal) + " dBm");
    kLatencyText.SetText(std::to_string(g_SimWifi.latency_ms) + " ms");
    kPacketLossText.SetText(std::to_string(g_SimWifi.packet_loss) + " %");
}

} // namespace host
