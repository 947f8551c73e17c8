/*
 * Carries the talk with the board during a deploy: it sends text, gathers and logs what comes
 * back, and waits for the prompt. Received bytes go two ways, into g_TransferRxText for the
 * callers to search and into the log line by line. Waits are loops that read, sleep briefly and
 * take window events, so Cancel or a dead line can end them. Since g_TransferRxText keeps growing
 * until cleared, a caller clears it before sending something whose answer it wants to read.
 * StartDeployLog() must come before the first log line of a run.
 */
#include "host/bridge/deploy/deploy_connection.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/toolkit/events.h"
#include "platform/clock.h"

#include <cstdio>

namespace host {
namespace {

constexpr size_t kReadLimit = 4096;
constexpr int kTextPauseMs = 5;
constexpr int kBytePauseMs = 2;
// How long the line must be quiet after a > before it counts as the prompt, so that a > in the
// middle of output isn't taken for one.
constexpr int64_t kPromptQuietMs = 300;

int64_t g_log_start = 0;
bool g_line_loss_logged = false;
int64_t g_last_receive = 0;
std::string g_rx_line;
bool g_last_was_cr = false;

int64_t Now()
{
    return platform::ElapsedMilliseconds();
}

void AppendCode(std::string& out, unsigned char c)
{
    char code[8];
    std::snprintf(code, sizeof code, "<%02X>", c);
    out += code;
}

// CR, LF and CR LF each end one line: in "A\r\nB" the CR logs "A" and the LF after it is skipped.
// The unfinished line and the CR flag outlive the call, so a line or a CR LF split over two reads
// still comes out whole.
void LogReceivedText(std::string_view text)
{
    for (const char c : text) {
        if (c == '\r') {
            AddDeployLogLine("RX: " + g_rx_line);
            g_rx_line.clear();
            g_last_was_cr = true;
        } else if (c == '\n') {
            if (!g_last_was_cr) {
                AddDeployLogLine("RX: " + g_rx_line);
                g_rx_line.clear();
            }
            g_last_was_cr = false;
        } else {
            g_last_was_cr = false;
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte > 126)
                AppendCode(g_rx_line, byte);
            else
                g_rx_line += c;
        }
    }
}

// The board prints bytes, each the character of its code; the log keeps them as they came.
std::string BytesAsText(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        // Zero bytes are left out, so neither the log nor the prompt search meets them.
        if (c != 0)
            text += c;
    }
    return text;
}

} // namespace

void StartDeployLog()
{
    g_line_loss_logged = false;
    g_DeployLog.clear();
    g_rx_line.clear();
    g_last_was_cr = false;
    g_log_start = Now();
}

void AddDeployLogLine(std::string_view text)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", static_cast<double>(Now() - g_log_start) / 1000.0);
    const std::string line = stamp + std::string(text);
    g_DeployLog += line + "\r\n";
    ShowDeployLogLine(line);
}

void FlushRxLogLine()
{
    if (!g_rx_line.empty())
        AddDeployLogLine("RX: " + g_rx_line);
    g_rx_line.clear();
}

size_t ReadTransferInput()
{
    if (!g_TransferPort)
        return 0;
    const std::string bytes = g_TransferPort->Read(kReadLimit);
    if (bytes.empty())
        return 0;
    const std::string text = BytesAsText(bytes);
    g_TransferRxText += text;
    g_last_receive = Now();
    LogReceivedText(text);
    // Counts the bytes as read, zero bytes included, so the callers don't take such input for a
    // quiet line.
    return bytes.size();
}

std::string DisplayOfSentText(std::string_view text)
{
    std::string display;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            display += "<CR>";
        else if (byte < 32 || byte >= 127)
            AppendCode(display, byte);
        else
            display += c;
    }
    return display;
}

void SendTransferText(std::string_view text, std::string_view display)
{
    // Logs the unfinished received line first, which keeps sent and received text in their true
    // order.
    FlushRxLogLine();
    const std::string bytes = TextToLinkBytes(text);
    AddDeployLogLine("TX: " + (display.empty() ? DisplayOfSentText(bytes) : std::string(display)));
    SendTransferBytes(bytes);
}

void SendTransferBytes(std::string_view bytes)
{
    if (g_TransferPort)
        g_TransferPort->Write(bytes);
}

void PumpDeployEvents()
{
    while (const ui::Event event = ui::WaitEvent(0)) {
        if (IsDeployCancelEvent(static_cast<int>(event.window), event.object,
                                event.kind == ui::EventKind::CloseRequested))
            g_TransferCancel = true;
    }
}

bool TransferLineLost()
{
    // Having no port isn't a loss: the waits test for that case themselves where it matters.
    if (!g_TransferPort || g_TransferPort->Alive())
        return false;
    if (!g_line_loss_logged) {
        g_line_loss_logged = true;
        FlushRxLogLine();
        AddDeployLogLine("The line to the Zedu went dead: was its cable pulled, or the port taken away?");
    }
    return true;
}

void ReadTransferFor(int ms)
{
    const int64_t start = Now();
    while (Now() - start < ms && !TransferStopped()) {
        if (ReadTransferInput() == 0)
            platform::SleepMilliseconds(kTextPauseMs);
        PumpDeployEvents();
    }
}

int ReadTransferByte(int ms)
{
    const int64_t start = Now();
    while (g_TransferPort && !TransferStopped()) {
        if (const std::string byte = g_TransferPort->Read(1); !byte.empty())
            return static_cast<unsigned char>(byte[0]);
        // Tested after the read, so even a wait of 0 ms returns a byte that is already there.
        if (Now() - start >= ms)
            break;
        platform::SleepMilliseconds(kBytePauseMs);
        PumpDeployEvents();
    }
    return -1;
}

// The prompt is a > at the end of all text gathered so far, spaces after it ignored, followed by
// 300 ms of quiet. Clear g_TransferRxText beforehand, or a > from an earlier answer counts. False
// after `ms`, on Cancel or when the line has gone.
bool WaitForBoardPrompt(int ms)
{
    const int64_t start = Now();
    g_last_receive = start;
    bool prompt = false;
    for (;;) {
        if (ReadTransferInput() == 0) {
            platform::SleepMilliseconds(kTextPauseMs);
            const std::string clean = CleanTerminalText(g_TransferRxText);
            if (common::TrimRight(clean).ends_with('>') && Now() - g_last_receive >= kPromptQuietMs) {
                prompt = true;
                break;
            }
        }
        PumpDeployEvents();
        if (Now() - start >= ms || !g_TransferPort || TransferStopped())
            break;
    }
    FlushRxLogLine();
    return prompt;
}

bool BreakToPrompt()
{
    SendTransferText("\x03");
    ReadTransferFor(250);
    SendTransferText("\x03");
    ReadTransferFor(250);
    // Drops what Ctrl+C brought up, so the > that is waited for is the answer to the CR.
    g_TransferRxText.clear();
    SendTransferText("\r");
    return WaitForBoardPrompt(2500);
}

std::string SendBoardCommand(std::string_view command, int ms)
{
    g_TransferRxText.clear();
    SendTransferText(std::string(command) + "\r");
    g_CaptureTimedOut = !WaitForBoardPrompt(ms);
    const std::vector<std::string> pieces = common::Split(CleanTerminalText(g_TransferRxText), '\n');
    std::string answer;
    // The first piece is the echo and the last one the prompt: "PRINT 1+1\n 2\n> " gives " 2".
    // With fewer than three pieces the answer is empty.
    for (size_t i = 1; i + 1 < pieces.size(); ++i)
        answer += (i > 1 ? "\n" : "") + pieces[i];
    return answer;
}

std::string CleanTerminalText(std::string_view text)
{
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                // Skips up to the final byte of the sequence, 64 to 126: for ESC [ 3 1 m it stops
                // at the m, and the outer loop steps past it. Any other ESC takes just one
                // character with it.
                for (i += 2; i < text.size() && (text[i] < 64 || text[i] > 126); ++i) {
                }
            } else {
                ++i;
            }
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\t' || (c >= 32 && c < 127))
            kept += static_cast<char>(c);
    }
    // A second pass, so that a CR and LF with an escape sequence between them still become one
    // line end.
    std::string clean;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == '\r') {
            clean += '\n';
            if (i + 1 < kept.size() && kept[i + 1] == '\n')
                ++i;
        } else {
            clean += kept[i];
        }
    }
    return clean;
}

bool BoardReportsError(std::string_view received)
{
    return common::UpperCase(CleanTerminalText(received)).find("ERROR") != std::string::npos;
}

} // namespace host
