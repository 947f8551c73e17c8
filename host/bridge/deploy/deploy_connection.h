// The link of a running Check and Deploy, its deploy log, and the waits that the transfers are built from.
//
// Everything runs on the GUI thread. A wait never blocks the windows: it polls the link, pauses a few milliseconds and
// takes the window events, of which it acts only on Cancel and on closing the Check and Deploy window.
#pragma once

#include "host/bridge/link/board_link.h"

#include <memory>
#include <string>
#include <string_view>

namespace host {

// Null when no Check and Deploy runs; then nothing is sent or read.
inline std::unique_ptr<BoardLink> g_TransferPort;
// All that the board sent since the holder last cleared it, as characters.
inline std::string g_TransferRxText;
inline bool g_TransferCancel = false;

// The board's line has gone: its cable pulled, or its port taken away. Logged once.
bool TransferLineLost();
// Cancel was pressed or the line has gone: every wait ends, and no transfer goes on.
inline bool TransferStopped()
{
    return g_TransferCancel || TransferLineLost();
}
// The last SendBoardCommand saw no prompt in time.
inline bool g_CaptureTimedOut = false;
// Lines ended by CR LF.
inline std::string g_DeployLog;

// Starts a new log, whose lines count the seconds from now.
void StartDeployLog();
// "[   1.250] text", in the log and in the window's log box.
void AddDeployLogLine(std::string_view text);
void FlushRxLogLine();

// Reads at most 4,096 waiting bytes into g_TransferRxText and the log; the count.
size_t ReadTransferInput();
// Logs "TX: " and the display (made from the text when empty), then sends the text.
void SendTransferText(std::string_view text, std::string_view display = {});
// Raw bytes, not logged.
void SendTransferBytes(std::string_view bytes);
void ReadTransferFor(int ms);
// The next byte straight from the link, not logged; -1 after `ms` or on Cancel.
int ReadTransferByte(int ms);

bool WaitForBoardPrompt(int ms);
// Ctrl+C twice, then CR: true when the prompt came.
bool BreakToPrompt();
// The answer between the echo and the prompt, with LF line ends.
std::string SendBoardCommand(std::string_view command, int ms);

// Without escape sequences and control characters but CR, LF and TAB; line ends become LF.
std::string CleanTerminalText(std::string_view text);
// "<0A>" for a control character, "<CR>" for CR.
std::string DisplayOfSentText(std::string_view text);

// Takes every pending window event: Cancel and closing the window set g_TransferCancel, the rest is dropped.
void PumpDeployEvents();

// What the Check and Deploy window shows of a run. Without the window these do nothing.
void SetDeployStepResult(int step, std::string_view text);
void ShowDeployLogLine(std::string_view line);
bool IsDeployCancelEvent(int window, int gadget, bool close_requested);

// Whether the text that the board sent after a transfer tells of an error.
bool BoardReportsError(std::string_view received);

} // namespace host
