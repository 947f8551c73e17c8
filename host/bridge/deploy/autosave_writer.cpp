// Writing a program by typing it at the board's AUTOSAVE, and comparing what the board lists with what was sent.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/deploy_connection.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr int kDifferencesLogged = 8;

struct ListedLine {
    std::string form; // the comparison form
    std::string line; // as it was
};

std::vector<ListedLine> ComparisonLines(std::string_view text, bool strip_comments)
{
    std::vector<ListedLine> lines;
    for (const std::string& line : common::Split(text, '\n')) {
        const std::string kept = strip_comments ? StripTrailingComment(line) : line;
        if (std::string form = NormaliseListLine(kept); !form.empty())
            lines.push_back({std::move(form), line});
    }
    return lines;
}

// The board wraps a long line in its listing: the pieces that the sent line begins with are joined again.
void JoinWrappedLines(const std::vector<ListedLine>& sent, std::vector<ListedLine>& board)
{
    for (size_t k = 0; k < sent.size() && k < board.size(); ++k) {
        while (sent[k].form != board[k].form && sent[k].form.starts_with(board[k].form) && k + 1 < board.size()) {
            // Formed again as a whole, since a string may go on from one piece to the next.
            board[k].line += board[k + 1].line;
            board[k].form = NormaliseListLine(board[k].line);
            board.erase(board.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        }
    }
}

} // namespace

bool WriteByAutosave(std::string_view text, bool crunch, int line_delay_ms)
{
    if (const std::optional<KeyInProgram> key = FindKeyInProgram(text)) {
        AddDeployLogLine("AUTOSAVE: nothing was sent, since in line " + std::to_string(key->line) + " " + key->message);
        return false;
    }
    const std::vector<std::string> lines = common::Split(text, '\n');
    const std::string count = std::to_string(lines.size());
    g_TransferRxText.clear();
    SendTransferText(crunch ? "AUTOSAVE CRUNCH\r" : "AUTOSAVE\r");
    ReadTransferFor(400);
    if (BoardReportsError(g_TransferRxText))
        return false;
    for (size_t i = 1; i <= lines.size(); ++i) {
        SendTransferText(lines[i - 1] + "\r");
        ReadTransferFor(line_delay_ms);
        if (TransferStopped()) {
            SendTransferText("\x03");
            return false;
        }
        if (i % 10 == 0)
            ShowWriteProgress("AUTOSAVE line " + std::to_string(i) + " of " + count);
    }
    g_TransferRxText.clear();
    SendTransferText("\x1A", "<1A> (Ctrl+Z: end of AUTOSAVE)");
    return WaitForBoardPrompt(8000) && !BoardReportsError(g_TransferRxText);
}

std::string StripTrailingComment(std::string_view line)
{
    if (common::UpperCase(std::string(common::Trim(line)) + " ").starts_with("REM "))
        return "";
    bool in_string = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            in_string = !in_string;
        else if (line[i] == '\'' && !in_string)
            return std::string(line.substr(0, i));
    }
    return std::string(line);
}

// Letter case counts only inside string literals: the board lists keywords in its own case. Blanks never count, since
// the board drops the one where it wraps a long line, which may lie inside a string.
std::string NormaliseListLine(std::string_view line)
{
    std::string form;
    bool in_string = false;
    for (const char c : line) {
        if (c == '"')
            in_string = !in_string;
        if (c == ' ' || c == '\t')
            continue;
        form += in_string ? c : common::ToUpper(c);
    }
    if (form.starts_with('?'))
        form.replace(0, 1, "PRINT");
    return form;
}

int CompareByListAll(std::string_view text, int& matches, bool crunch)
{
    const std::vector<ListedLine> sent = ComparisonLines(text, crunch);
    const std::string answer = SendBoardCommand("LIST ALL", 30'000);
    if (g_CaptureTimedOut ||
        (common::UpperCase(answer).find("ERROR") != std::string::npos && std::ranges::count(answer, '\n') <= 1))
        return -1;
    std::vector<ListedLine> board = ComparisonLines(answer, false);
    JoinWrappedLines(sent, board);

    AddDeployLogLine("Compare: Quillon has " + std::to_string(sent.size()) + " line(s), the Zedu listed " +
                     std::to_string(board.size()));
    int differences = 0;
    for (size_t k = 0; k < std::max(sent.size(), board.size()); ++k) {
        const std::string ours = k < sent.size() ? sent[k].form : "";
        const std::string theirs = k < board.size() ? board[k].form : "";
        if (ours == theirs) {
            ++matches;
            continue;
        }
        if (++differences <= kDifferencesLogged) {
            const std::string number = std::to_string(k + 1);
            AddDeployLogLine("  Quillon " + number + ": " + (k < sent.size() ? sent[k].line : "(nothing)"));
            AddDeployLogLine("  Zedu    " + number + ": " + (k < board.size() ? board[k].line : "(nothing)"));
        }
    }
    return differences;
}

} // namespace host
