#include "firmware/statements/io/print.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/editions/edition.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

constexpr int kTabWidth = 8;
constexpr int kFirstUsbSerialPort = 3;

// All that one PRINT writes. Nothing is sent until every item has been evaluated.
class PrintBuffer {
public:
    explicit PrintBuffer(int column) : column_(column) {}

    int column() const { return column_; }

    void Add(std::string_view text)
    {
        if (size_ + text.size() > capacity_)
            Grow();
        for (const char c : text) {
            data_[size_++] = c;
            if (c == '\t')
                column_ += kTabWidth - (column_ - 1) % kTabWidth;
            else
                column_ = c == '\r' || c == '\n' ? 1 : column_ + 1;
        }
    }

    void Add(Value value)
    {
        char number[kNumberTextSize];
        if (!value.IsString() && !value.IsNumber())
            error("Attempt to print reserved word");
        Add(value.IsString() ? StringView(value.s) : NumberAsPrinted(number, value));
    }

    void Send(int fnbr) const
    {
        for (std::string_view rest(data_, size_); !rest.empty();) {
            uint8_t piece[kStringSize];
            KXfputs(StoreString(piece, rest.substr(0, kMaxStringLength)), fnbr);
            rest.remove_prefix(piece[0]);
        }
    }

private:
    void Grow()
    {
        capacity_ *= 2;
        char* larger = GetTempArray<char>(capacity_);
        std::memcpy(larger, data_, size_);
        ClearSpecificTempMemory(std::exchange(data_, larger));
    }

    char first_block_[2 * kStringSize];
    char* data_ = first_block_;
    size_t capacity_ = sizeof first_block_;
    size_t size_ = 0;
    int column_;
};

// PRINT #GPS, sentence$ sends "$...*" with its checksum.
void PrintToGps(Text rest)
{
    if (!GpsCanTransmit())
        error("GPS not activated");
    const ArgumentItems items = makeargs(rest, ArgumentItems::kMaxItems, {',', ';'});
    const Value value = items.count() == 2 && *rest == ',' ? DoExpression(items[1]) : Value{};
    if (!value.IsString())
        error("Only a single string parameter allowed");
    const std::string_view sentence = StringView(value.s);
    if (!sentence.starts_with('$') || !sentence.ends_with('*'))
        error("GPS command must start with dollar and end with star");

    uint8_t checksum = 0;
    for (const char c : sentence) {
        GPSPutchar(c);
        if (c != '*')
            checksum = c == '$' ? 0 : checksum ^ c;
    }
    char ending[8];
    std::snprintf(ending, sizeof ending, "%02X\r\n", checksum);
    for (const char c : std::string_view(ending))
        GPSPutchar(c);
}

// Evaluates the items; returns whether the line is to be ended.
bool CollectItems(Text p, PrintBuffer& output)
{
    bool end_line = true;
    while (!AtStatementEnd(p = SkipSpaces(p))) {
        end_line = *p != ',' && *p != ';';
        if (end_line) {
            KXCharPos = output.column(); // for TAB( and POS
            const Value item = EvaluatePrefix(p);
            output.Add(item);
            if (item.IsString())
                ClearSpecificTempMemory(item.s);
        } else if (*p++ == ',') {
            output.Add("\t");
        }
    }
    return end_line;
}

void Print(int fnbr, Text items)
{
    const int console_column = KXCharPos;
    int& column = fnbr == 0 ? KXCharPos : FileCharPos[fnbr];
    PrintBuffer output(column);
    if (CollectItems(items, output))
        output.Add(kEdition.has_usb_host && ComPortOf(fnbr) >= kFirstUsbSerialPort ? "\r" : "\r\n");

    KXCharPos = console_column;
    output.Send(fnbr);
    column = output.column();
    if (std::exchange(PrintPixelMode, 0) != 0)
        SSPrintString("\33[m");
}

} // namespace

// PRINT [#n,] [item {, | ;} ...]
void cmd_print()
{
    if (*cmdline != '#')
        return Print(0, cmdline);

    Text p = cmdline + 1;
    if (const Text rest = checkstring(p, "GPS"); rest && (*rest == ',' || *rest == ';' || AtStatementEnd(rest)))
        return PrintToGps(rest);
    const int64_t fnbr = EvaluatePrefix(p, kTypeInteger).i;
    if (fnbr < 0 || fnbr > kMaxOpenFiles)
        StandardError(Err::FileNumber);
    Print(fnbr, *p == ',' ? p + 1 : p);
}

Text OutputRedirect(Text text)
{
    Text p = SkipSpaces(text);
    if (*p != '#')
        return p;
    const int fnbr = FloatToInt32(EvaluatePrefix(++p, kTypeFloat).f);
    if (fnbr < 1 || fnbr > kMaxOpenFiles)
        StandardError(Err::FileNumber);
    if (!IsFileNumberInUse(fnbr))
        StandardError(Err::FileNotOpen);
    if (*p != ',' && !AtStatementEnd(p))
        SyntaxError();
    ConsoleRedirect = fnbr;
    ConsoleRedirectDepth = ExecDepth;
    return *p == ',' ? SkipSpaces(p + 1) : p;
}

void PrintText(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
        KXputchar(text[i], i + 1 == text.size());
}

char* NumberAsPrinted(char (&buffer)[kNumberTextSize], Value number)
{
    buffer[0] = ' ';
    if (number.IsInteger())
        IntToStr(buffer + (number.i >= 0), number.i);
    else
        FloatToStr(buffer + (number.f >= 0), number.f);
    return buffer;
}

void StartNewLine()
{
    if (KXCharPos > 1)
        KXPrintString("\r\n");
}

} // namespace fw
