// The Serial Terminal: the far end of the board's serial ports. It shows what a program sends on COM1 and COM2,
// and sends the user's text to COM1, COM2 or a software serial input (DEVICE SERIALRX).
#include "host/devices/models/core_link.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/serial_input.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/interpreter/storage/open_files.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/keys.h"
#include "host/toolkit/layout.h"

#include <algorithm>

namespace host {
namespace {

// Passes the user's text to the running program and logs the traffic. The Send button and the
// Return shortcut both lead to OnSerialRxSend, which picks the port and hands the text to
// SendToSerialRx or SendToComPort; these ask the current device link to deliver it and log the
// outcome. COM lines reach the log through AppendSerialLog, which code outside can call too, and
// SERIALRX lines through LogSerialRx.
constexpr ui::Window kWindow{ui::HostWindowId::SerialTerminal};
constexpr ui::Log kLog{kWindow, 44};
constexpr ui::Button kFontButton{kWindow, 75};
constexpr ui::Combo kPortChoice{kWindow, 45};
constexpr ui::TextField kSendText{kWindow, 46};
constexpr ui::Button kSend{kWindow, 47};
constexpr ui::CheckBox kAddLineEnd{kWindow, 48};

constexpr int kLogRows = 2000;
// Must match the place of SERIALRX in the port list, counted from 1.
constexpr int kSerialRxPort = 3;
constexpr ui::Colour kLogBackground{10, 20, 40};
constexpr ui::Colour kLogText{120, 210, 255};

// Works on its own copy, so the text that was sent keeps its line ends. "OK\r\n" is logged as
// "OK", which keeps one send on one log line.
std::string WithoutLineEnds(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

void LogSerialRx(std::string_view text)
{
    kLog.Append(std::string("SERIALRX ") + std::string(text));
}

void SendToSerialRx(const std::string& text)
{
    // False means that the program has no such input open; the log then says so.
    if (!CurrentDeviceLink().SendToSerialRx(text))
        return LogSerialRx("* no DEVICE SERIALRX pin, baud in the running program (green) - nothing sent");
    // With pin 5 at 9600 baud, sending "hi" logs "SERIALRX GP5 9600 < hi".
    LogSerialRx("GP" + std::to_string(g_SerialRxPin) + " " + std::to_string(g_SerialRxBaud) + " < " +
                WithoutLineEnds(text));
}

void SendToComPort(int port, const std::string& text)
{
    if (CurrentDeviceLink().SendToComPort(port, text))
        AppendSerialLog(port, SerialDirection::ToProgram, WithoutLineEnds(text));
    else
        AppendSerialLog(port, SerialDirection::Note, "not open in the program - nothing received");
}

void OnSerialRxSend()
{
    // List index 0 is COM1, hence the + 1. Should the list report -1 for no selection, max turns
    // the resulting 0 into COM1.
    const int port = std::max(kPortChoice.Selected() + 1, 1);
    std::string text = kSendText.Text();
    // Tested before the line end is added, so an empty field sends nothing even with "Add CR LF"
    // ticked.
    if (text.empty())
        return;
    if (kAddLineEnd.IsTicked())
        text += "\r\n";
    if (port == kSerialRxPort)
        SendToSerialRx(text);
    else
        SendToComPort(port, text);
    // The field is cleared whether or not the program took the text, and keeps the focus for the
    // next line.
    kSendText.SetText("");
    kSendText.Focus();
}

void Create()
{
    CreateDeviceWindow(
        kWindow, "Quillon - Serial Terminal", {560, 360},
        ui::Column({
            ui::Row({AlwaysOnTopBox(kWindow), ui::Stretch(),
                     kFontButton.Create("Font...").Tip("Choose the Serial Terminal font").OnClick([] {
                         ChoosePaneFont(kWindow, kLog);
                     })}),
            kLog.Create(kLogRows).WithFont(DeviceWindowFont(kWindow)).WithColours(kLogText, kLogBackground).Grow(),
            ui::Row({
                kPortChoice.Create({"COM1", "COM2", "SERIALRX"}, 0).Width(100),
                kSendText.Create()
                    .Tip("Text sent to the program on this port (it reads it with LINE INPUT #, INPUT$ ...)")
                    .Grow(),
                kSend.CreateDefault("Send").OnClick(OnSerialRxSend),
                kAddLineEnd.Create("Add CR LF", true),
            }),
        }));
    kWindow.AddShortcut(ui::Key::Return, ui::Command::SerialSend);
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create});
    ui::OnCommand(ui::Command::SerialSend, OnSerialRxSend);
}

const ui::Feature kFeature({.start = Start});

} // namespace

void AppendSerialLog(int port, SerialDirection direction, std::string_view text)
{
    if (!kLog.Exists())
        return;
    // The enum's value is itself the character printed. The parentheses matter: a char plus a bare
    // literal would be pointer arithmetic, not joined text.
    const std::string line = static_cast<char>(direction) + (" " + std::string(text));
    // Port 0 marks a line that belongs to no port and gets no COM prefix.
    kLog.Append(port == 0 ? line : "COM" + std::to_string(port) + " " + line);
}

} // namespace host
