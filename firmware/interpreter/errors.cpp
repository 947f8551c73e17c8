#include "firmware/interpreter/errors.h"

#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/error_report.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/symbols.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace fw {

constinit char KXErrMsg[kErrorMessageSize] = {};
constinit int KXerrno = 0;
constinit int KXerrline = 0;
constinit bool optionlogging = false;
constinit int OptionErrorSkip = kOnErrorAbort;
constinit int ErrorSkipDepth = 0;

namespace {

constexpr const char* errorstring[] = {
    "",
    "Not available on this display",
    "Argument count",
    "PIO 0 not available",
    "PIO 1 not available",
    "PIO 2 not available",
    "Invalid variable",
    "Object % does not exist",
    "Invalid configuration",
    "Invalid pin",
    "Invalid in a program",
    "Invalid on this display",
    "Pin not set for PWM",
    "No memory allocated for GUI controls",
    "String length",
    "Overflow",
    "Array size mismatch",
    "Array size",
    "File number",
    "File number is not open",
    "Expected a number",
    "Number out of bounds",
    "Cannot change a constant",
    "Destination array too small",
    "Already Set to pin %",
    "Library is using Slot % ",
    "% is invalid (valid is % to %)",
    "Pin %/| is in use",
    "Insufficient data",
    "Not enough memory",
    "RTC not responding",
    "Already open",
    "Insufficient space in array",
    "Maximum % characters",
    "Coordinates",
    "Argument 1 must be integer array",
    "Unknown command",
    "Invalid buffer",
    "Frame buffer not created",
    "Variable > 255",
    "Invalid for this screen mode",
    "Argument % must be a 5 element floating point array",
    "Pin $ is not off or an ADC input",
    "Pin %/| is not off or an output",
    "SYSTEM I2C not configured",
    "System SPI not configured",
    "Illegal escape sequence, use CHR$(0) for the Null character",
    "Struct member arrays not supported for this command",
    "Not enough memory for % bytes",
};
static_assert(std::size(errorstring) == static_cast<size_t>(Err::NotEnoughMemoryFor) + 1);

// Builds a message apart from KXErrMsg, which may be one of its arguments.
class Message {
public:
    Message(const char* format, std::span<const ErrorArgument> arguments)
    {
        for (; *format; ++format) {
            if (arguments.empty() || !std::strchr("$%~\\&@|", *format)) {
                Append({format, 1});
            } else {
                Append(*format, arguments.front());
                arguments = arguments.subspan(1);
            }
        }
    }

    // Tokens in a quoted statement mean nothing to the reader, so the message ends at the first.
    std::string_view View() const
    {
        return {text_, std::find_if(text_, text_ + length_, [](uint8_t c) { return c > '~'; })};
    }

private:
    void Append(std::string_view text) { length_ += text.copy(text_ + length_, sizeof text_ - length_); }

    void AppendSpelledOut(std::string_view text)
    {
        uint8_t spelled[kNumberTextSize];
        const int length = SymExpand(spelled, AsText(text.data()), text.size(), sizeof spelled);
        Append(length < 0 ? text : TextView(spelled, spelled + length));
    }

    void Append(char escape, const ErrorArgument& argument)
    {
        char number[kNumberTextSize];
        const char character = static_cast<char>(argument.integer);
        if (argument.kind == ErrorArgument::Kind::Text)
            AppendSpelledOut(argument.text);
        else if (argument.kind == ErrorArgument::Kind::Float)
            Append(FloatToStr(number, argument.real));
        else if (escape == '@')
            Append({&character, 1});
        else if (escape == '|')
            Append(PinLabel(argument.integer));
        else
            Append(IntToStr(number, argument.integer, escape == '\\' ? 16 : 10));
    }

    char text_[kErrorMessageSize - 1];
    size_t length_ = 0;
};

void RecordError(const Message& message, bool log)
{
    const int number = KXerrno != 0 ? KXerrno : kGeneralErrorNumber;
    if (log)
        AppendToErrorLog(message.View());
    KXerrno = number;
    KXerrline = InProgramMemory(CurrentLinePtr) ? OwnLineNumber(CurrentLinePtr) : 0;
    KXErrMsg[message.View().copy(KXErrMsg, kErrorMessageSize - 1)] = 0;
}

} // namespace

void ClearLastError()
{
    KXerrno = KXerrline = 0;
    KXErrMsg[0] = 0;
}

const char* StandardMessage(Err number)
{
    return errorstring[static_cast<int>(number)];
}

void SyntaxError()
{
    error("Invalid syntax");
}

void RaiseError(const char* format, const ErrorArgument* arguments, int count)
{
    const Recovery recovery = PendingRecovery();
    CancelStatementSettings(recovery);
    SymPreparing = false;

    RecordError(Message(format, {arguments, static_cast<size_t>(count)}), optionlogging && recovery != Recovery::Catch);
    if (DefinedSubFunMem)
        AbandonCallSetup();

    if (recovery != Recovery::None)
        Recover();
    ReportError();
}

} // namespace fw
