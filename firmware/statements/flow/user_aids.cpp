// Small statements for the person at the console: TRACE, ERROR, CALC and HELP.

#include <span>
#include <string_view>

#include "common/paths/wildcard.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/statement_steps.h"
#include "firmware/statements/io/print.h"
#include "firmware/system/console/listing.h"
#include "firmware/interpreter/declarations.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr const char* kHelpFile = "A:/help.txt";
constexpr char kTopicMark = '~';

// TRACE LIST [count]
void TraceList(Text arguments)
{
    constexpr int kMostLines = kTraceLines - 1;
    for (int age = AtStatementEnd(arguments) ? kMostLines : getint(arguments, 0, kMostLines); age > 0; --age) {
        const Text line = TraceBuff[(TraceBuffIndex + kTraceLines - age) % kTraceLines];
        if (InProgramMemory(line))
            KXPrintf("[%d]", OwnLineNumber(line));
        else if (line)
            KXPrintString("[Lib]");
    }
}

// The next line of the file, cut to the size of the buffer.
std::string_view ReadHelpLine(int fnbr, std::span<char> buffer)
{
    size_t length = 0;
    while (!FileEOF(fnbr)) {
        const char c = FileGetChar(fnbr);
        if (c == '\n')
            break;
        if (c != '\r' && length < buffer.size())
            buffer[length++] = c;
    }
    return {buffer.data(), length};
}

void PrintHelpTopics(int fnbr, std::string_view pattern)
{
    int rows = RowBelowCursor();
    bool in_wanted_topic = false;
    while (!FileEOF(fnbr)) {
        char buffer[kMaxStringLength];
        const std::string_view line = ReadHelpLine(fnbr, buffer);
        if (line.starts_with(kTopicMark)) {
            if (in_wanted_topic)
                ListNewLine(&rows, false);
            in_wanted_topic = common::MatchesWildcard(pattern, line.substr(1));
        } else if (in_wanted_topic) {
            printWrappedText(line, ListingWidth() - 1, &rows, false);
        }
        CheckAbort();
    }
    if (in_wanted_topic)
        ListNewLine(&rows, false);
}

} // namespace

// TRACE ON | OFF | LIST [count]
void cmd_trace()
{
    static constexpr Subcommand kForms[] = {
        {"ON", [](Text) { TraceOn = true; }}, {"OFF", [](Text) { TraceOn = false; }}, {"LIST", TraceList}};
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

// ERROR [message$]
void cmd_error()
{
    error("$", AtStatementEnd(cmdline) ? "" : getCstring(cmdline));
}

// CALC expression
void cmd_calc()
{
    const Value value = DoExpression(cmdline);
    if (value.IsString()) {
        PrintText(StringView(value.s));
    } else {
        SystemVariable("KX.ANSWER!").SetNumber(value.AsFloat());
        char number[kNumberTextSize];
        KXPrintString(NumberAsPrinted(number, value));
    }
    KXPrintString("\r\n");
}

// HELP [topic$]
void cmd_help()
{
    if (ExistsFile(kHelpFile) <= 0)
        error("A:/help.txt not found");
    if (AtStatementEnd(cmdline)) {
        KXPrintString("Enter help and the name of the command or function\r\n"
                      "Use * for multicharacter wildcard or ? for single character wildcard\r\n");
        return;
    }
    const char* pattern = SkipSpaces(getCstring(cmdline));
    if (const int fnbr = OpenOnFreeNumber(kHelpFile, FileMode::Input)) {
        PrintHelpTopics(fnbr, pattern);
        FileClose(fnbr);
    }
}

void TraceLine(Text line)
{
    constexpr int kTraceDelayUs = 1000;
    if (!InProgramMemory(line))
        return;
    KXPrintf("[%d]", OwnLineNumber(line));
    uSec(kTraceDelayUs);
}

} // namespace fw
