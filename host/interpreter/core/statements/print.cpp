// PRINT. The whole list is evaluated before any of it is laid out, because a FUNCTION in it may itself print.
#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/open_files.h"

namespace host {
namespace {

constexpr size_t kCommaZoneWidth = 8;

// The size in pixels that PRINT @ takes a character to have.
constexpr double kCellWidth = 8;
constexpr double kCellHeight = 12;

struct PrintItem {
    enum class Kind { Text, Comma, Tab, At };

    Kind kind;
    std::u16string text;
    int64_t column = 0; // from 0
    std::optional<int> row;
};

struct PrintList {
    std::vector<PrintItem> items;
    bool newline = true;
};

int64_t CellOf(double pixels, double cell_size)
{
    return std::max<int64_t>(TruncateToInteger(pixels / cell_size), 0);
}

// TAB(column)
std::optional<PrintItem> AcceptTab()
{
    const size_t start = g_StatementText.position;
    if (!AcceptKeyword("TAB") || !AcceptText("(")) {
        g_StatementText.position = start;
        return std::nullopt;
    }
    const int64_t column = std::max<int64_t>(EvalInteger(), 1) - 1;
    ReadText(")");
    return PrintItem{.kind = PrintItem::Kind::Tab, .column = column};
}

// @(x [, y] [, mode]), of which the mode means nothing on the console
PrintItem ScanAt()
{
    ReadText("(", "Expected ( after @");
    PrintItem item{.kind = PrintItem::Kind::At, .column = CellOf(EvalNumber(), kCellWidth)};
    if (AcceptText(",") && PeekChar() != ',')
        item.row = ClampToInt(CellOf(EvalNumber(), kCellHeight));
    if (AcceptText(","))
        EvalNumber();
    ReadText(")");
    return item;
}

PrintItem ScanItem()
{
    if (std::optional<PrintItem> tab = AcceptTab())
        return *tab;
    if (AcceptText("@"))
        return ScanAt();
    InterpValue value = EvalExpression();
    return {PrintItem::Kind::Text,
            value.IsString() ? std::move(value.text) : common::BytesToText(PrintTextOfValue(value))};
}

PrintList ScanPrintList()
{
    PrintList list;
    while (!ErrorPending() && !AtStatementEnd()) {
        list.newline = false;
        if (AcceptText(",")) {
            list.items.push_back({PrintItem::Kind::Comma});
        } else if (!AcceptText(";")) {
            list.items.push_back(ScanItem());
            list.newline = true;
            if (!CheckAllocation(list.items.back().column, sizeof(char16_t)))
                break;
        }
    }
    return list;
}

void AddToLine(std::u16string& line, const PrintItem& item)
{
    switch (item.kind) {
    case PrintItem::Kind::Text:
        if (CheckAllocation(line.size() + item.text.size(), sizeof(char16_t)))
            line += item.text;
        break;
    case PrintItem::Kind::Comma: line.append(kCommaZoneWidth - line.size() % kCommaZoneWidth, ' '); break;
    case PrintItem::Kind::Tab: line.resize(std::max<size_t>(line.size(), item.column), ' '); break;
    case PrintItem::Kind::At: line.resize(item.column, ' '); break;
    }
}

void MoveToConsoleRow(int row)
{
    FlushPendingConsoleText();
    SetConsoleCursorRow(row);
    g_ConsolePendingText = common::ToUtf16(GetConsoleCursorRowText());
}

void PrintToConsole(const PrintList& list)
{
    std::u16string& line = g_ConsolePendingText;
    size_t echoed = line.size();
    for (const PrintItem& item : list.items) {
        if (item.row)
            MoveToConsoleRow(*item.row);
        AddToLine(line, item);
        echoed = item.row ? line.size() : std::min(echoed, line.size());
    }

    // Only what is new goes the way of all output, which the display may echo.
    const std::u16string added = line.substr(echoed);
    line.resize(echoed);
    WriteConsoleOutput(added, list.newline);
}

// PRINT #n [, items]
void PrintToFile()
{
    const int channel = ParseOpenFileNumber();
    if (!AtStatementEnd())
        ReadComma("Expected , after the file number");
    const PrintList list = ScanPrintList();
    if (ErrorPending())
        return;
    std::u16string text;
    for (const PrintItem& item : list.items)
        AddToLine(text, item);
    WriteFileChannel(channel, list.newline ? text + u"\r\n" : text);
}

} // namespace

void StmtPrint()
{
    if (PeekChar() == '#')
        return PrintToFile();
    const PrintList list = ScanPrintList();
    if (!ErrorPending())
        PrintToConsole(list);
}

} // namespace host
