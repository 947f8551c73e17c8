// The Web Browser window: one GET at a time to the program's web server, shown as the raw exchange and as a page.
// The page view reaches nothing itself: its links come back here as requests to the board, and the view loads no
// image, script or other resource from anywhere.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/netsim/netsim_windows.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/network/web_exchange.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "platform/clock.h"

#include <algorithm>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::WebBrowser};
constexpr ui::Label kAddressCaption{kWindow, 313};
constexpr ui::Combo kAddress{kWindow, 314};
constexpr ui::Button kGo{kWindow, 315};
constexpr ui::Label kStatus{kWindow, 316};
constexpr ui::Tabs kViews{kWindow, 317};
constexpr ui::WebView kPage{kWindow, 318};
constexpr ui::TextEditor kRaw{kWindow, 319};

// Until the first request, the status line says what to do; a run's start brings that back, as its end does when no
// request came meanwhile.
bool g_shows_hint = true;

std::string Hint()
{
    const Run& run = CurrentRun();
    if (run.IsActive() && !run.IsTypedStatement())
        return "The program is running: press Go to ask it for the page in the address box";
    return "Run a program that sets WEB TCP INTERRUPT, then press Go";
}

void FollowRun(RunEvent event)
{
    if (event == RunEvent::Started)
        g_shows_hint = true;
    if (g_shows_hint && (event == RunEvent::Started || event == RunEvent::Ended))
        kStatus.SetText(Hint());
}

// CR LF pairs stay, lone line feeds become CR LF; the editor shows lines either way.
std::string WithCrLf(std::string_view text)
{
    return common::WithLineEnds(text, "\r\n");
}

void RememberAddress(const std::string& path)
{
    std::vector<std::string> entries = kAddress.Entries();
    if (std::ranges::find(entries, path) == entries.end()) {
        entries.insert(entries.begin(), path);
        kAddress.SetEntries(entries);
    }
    kAddress.SetText(path);
}

// Links to the board become requests; the view itself goes nowhere but "about:" pages.
bool OnBrowserNavigate(const std::string& url)
{
    if (url.empty() || url.starts_with("about:"))
        return true;
    const std::string board = "http://" + g_BoardOptions.wifi_ip_address;
    if (common::StartsWithIgnoringCase(url, board)) {
        std::string path = url.substr(board.size());
        if (path.starts_with(':')) {
            const size_t slash = path.find('/');
            path = slash == std::string::npos ? "/" : path.substr(slash);
        }
        if (path.empty() || (!path.starts_with('/') && !path.starts_with('?') && !path.starts_with('#')))
            path = "/" + path;
        SendBrowserRequest(path);
        return false;
    }
    SetBrowserStatus("Quillon's browser only reaches the Netwren (http://" + g_BoardOptions.wifi_ip_address +
                     "), not " + url);
    return false;
}

void Create()
{
    using namespace ui;
    CreateDeviceWindow(
        kWindow, "Quillon - Web Browser", {720, 560},
        Column({
            Row({kAddressCaption.Create("http://" + g_BoardOptions.wifi_ip_address, Align::Right).Width(130),
                 kAddress.CreateEditable({"/"}, "/").Grow(),
                 kGo.CreateDefault("Go").Width(92).OnClick([] { SendBrowserRequest(kAddress.Text()); })}),
            kStatus.Create(Hint()),
            kViews.Create({{"Page", kPage.Create(OnBrowserNavigate)}, {"Request and reply", kRaw.CreateReadOnly()}})
                .Grow(),
        }));
    kWindow.AddShortcut(ui::Key::Return, ui::Command::BrowserGo);
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create});
    CurrentRun().Listen(FollowRun);
    ui::OnCommand(ui::Command::BrowserGo, [] { SendBrowserRequest(kAddress.Text()); });
}

const ui::Feature kFeature({.start = Start});

} // namespace

void ShowWebBrowserWindow(bool shown)
{
    ShowDeviceWindow(kWindow, shown);
    if (!shown || !kWindow.Exists())
        return;
    kWindow.Activate();
    kAddressCaption.SetText("http://" + g_BoardOptions.wifi_ip_address);
}

void SendBrowserRequest(std::string_view address)
{
    const std::string path = BrowserPathOf(address);
    g_WebExchange.last_path = path;
    RememberAddress(path);
    if (!g_Board.network)
        return SetBrowserStatus("Choose a Netwren board first (Simulate > Hardware)");
    BoardDeviceLink().SendBrowserRequest();
}

void SetBrowserStatus(std::string_view text)
{
    g_shows_hint = false;
    kStatus.SetText(text);
}

void ShowBrowserExchange(std::string_view raw)
{
    kRaw.SetText(WithCrLf(raw));
}

void ShowBrowserPage(std::string_view html, std::string_view base_url)
{
    kPage.SetHtml(html, base_url);
}

} // namespace host
