/*
 * Reads the interpreter's variables for the debugger and works out watches, hover tips and Break
 * On values without disturbing the run. A watch or a tip takes two stages: ScreenWatchExpression
 * looks at the text alone and refuses names that would run code, change something or don't exist
 * yet, and EvaluateOnHost then gives the text to the interpreter's own evaluator. The second stage
 * does no screening itself, so the first must come before it. It also borrows the global scanner
 * and error state, which are put back afterwards together with each array's last used element.
 */
#include "host/bridge/engine/host_debugger.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/named_values.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/text/source_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {
namespace {

// Reading these consumes input or data, moves the random sequence or runs code.
constexpr std::string_view kChangingNames[] = {"INKEY$", "RND",  "INPUT$", "SPI", "SPI2",
                                               "LINPUT", "DIR$", "EVAL",   "CALL"};

// A zero from GetPhysicalPin leaves the bracket out: GP21 alone instead of, say, GP21 (pin 27).
std::string PinText(int gp)
{
    const int pin = GetPhysicalPin(gp);
    return "GP" + std::to_string(gp) + (pin ? " (pin " + std::to_string(pin) + ")" : "");
}

// gp is used as an index as it stands, so it must be a number that g_PinState holds.
std::string PinUse(int gp)
{
    const PinState& pin = g_PinState[gp];
    switch (pin.mode) {
    case PinMode::DigitalOut: return "Output";
    case PinMode::DigitalIn: return pin.interrupt != PinInterrupt::None ? "Interrupt" : "Input";
    case PinMode::AnalogIn: return "Analog in";
    case PinMode::Pwm: return pin.is_servo ? "Servo" : "PWM";
    case PinMode::Special: return pin.role;
    case PinMode::Counting: return "Counting (" + GetCounterModeName(gp) + ")";
    case PinMode::Off: break;
    }
    return "Off";
}

EngineVariable HostRow(const Variable& variable, int level)
{
    std::string name = variable.Key();
    std::string type;
    std::string value;
    if (variable.IsStructure()) {
        // The last two characters of a structure's key are not shown: P() becomes P.
        name.resize(name.size() - 2);
        type = "STRUCT";
        value = "AS " + common::ToUtf8(variable.value.text);
        // The shape text loses its first seven characters and gets the opening bracket back here.
        // If it were shorter than seven, substr would throw.
        if (variable.Shape().dims > 0)
            value += " (" + DescribeArrayShape(variable.Shape()).substr(7);
    } else {
        const SimVar& record = variable.value;
        // A whole value counts as INTEGER even when it is stored as a float: 3.0 gives INTEGER,
        // 3.5 gives FLOAT.
        type = record.IsString()                                                          ? "STRING"
               : record.IsInteger() || record.AsNumber() == std::trunc(record.AsNumber()) ? "INTEGER"
                                                                                          : "FLOAT";
        if (variable.IsArray())
            value = DescribeArrayShape(variable.Shape());
        else
            value = record.IsString() ? "\"" + common::ToUtf8(record.text) + "\"" : FormatValueRecordText(record);
    }
    std::string pin;
    std::string use;
    // A variable is tied to a pin only through its name, looked up in upper case; without a match
    // both pin columns stay empty.
    if (const auto named = g_PinNames.find(common::UpperCase(name)); named != g_PinNames.end()) {
        pin = PinText(named->second);
        use = PinUse(named->second);
    }
    const std::string scope = level == 0 ? "global" : std::string(g_ScopeTable[level].RoutineName());
    return {.name = name, .type = type, .value = value, .pin = pin, .use = use, .scope = scope};
}

// A name found here makes ScreenWatchExpression refuse the expression, because evaluating it would
// run the program's code.
bool IsRoutineOfProgram(std::string_view name)
{
    return IsRoutineDeclaredInEditor(name) || IsFunctionName(name);
}

// A pin's own name, as in PIN(GP21), which is no variable.
bool IsGpName(std::string_view name)
{
    return name.size() > 2 && name.starts_with("GP") && std::ranges::all_of(name.substr(2), [](char c) { return common::IsDigit(c); });
}

// An array is looked up under its name with brackets, so A and A( ask for the different keys A and
// A(). The scopes are searched from the current one down to the global one, and keywords come
// last, so that built-in names pass as well.
bool Exists(std::string_view name, bool is_array)
{
    if (!is_array && IsGpName(name))
        return true;
    const std::string key = is_array ? std::string(name) + "()" : std::string(name);
    for (int level = g_ScopeLevel; level >= 0; --level) {
        if (FindVariableInScope(level, key))
            return true;
    }
    return IsKeywordInEditor(name);
}

// When ok is false, value holds the error message instead of a result.
struct HostResult {
    bool ok = false;
    bool consumed_all = false;
    std::string value;
    bool is_string = false;
};

// Reading an element marks it as the array's last used one, which a Break On row on the whole array looks at.
class LastUsedElements {
public:
    // Covers the arrays of every scope up to the current one, since the expression may read
    // elements of several.
    LastUsedElements()
    {
        for (int level = 0; level <= g_ScopeLevel; ++level) {
            for (Variable* variable : g_ScopeTable[level].variables) {
                if (variable->IsArray())
                    saved_.emplace_back(VariableRef(*variable), variable->last_used);
            }
        }
    }
    ~LastUsedElements()
    {
        for (const auto& [array, last_used] : saved_) {
            // An array that no longer has an owner is skipped.
            if (Variable* variable = array.Owner())
                variable->last_used = last_used;
        }
    }
    LastUsedElements(const LastUsedElements&) = delete;
    LastUsedElements& operator=(const LastUsedElements&) = delete;

private:
    std::vector<std::pair<VariableRef, std::optional<ArrayIndex>>> saved_;
};

// The statement that the run stands at is left exactly as it was.
HostResult EvaluateOnHost(std::string_view expression)
{
    // Declared first and so destroyed last, after the evaluation has touched whatever elements it
    // reads.
    const LastUsedElements kept_last_used;
    const InterpError saved_error = g_InterpError;
    const bool was_pending = ErrorPending();
    // An error that was already pending would otherwise make the checks below count this
    // expression as failed.
    ClearInterpreterError();
    HostResult result;
    {
        // The inner block ends the guard's life before the error state is put back.
        const ScannerGuard guard(common::ToUtf16(expression));
        const InterpValue value = EvalExpression();
        // Asked before ExpectStatementEnd, whose failure leaves an error behind.
        result.consumed_all = !ErrorPending() && AtStatementEnd();
        if (!ExpectStatementEnd()) {
            // The message is taken now, because the error record is overwritten below.
            result.value = g_InterpError.message;
        } else {
            result.ok = true;
            result.is_string = value.IsString();
            result.value = result.is_string ? common::ToUtf8(value.text) : FormatNumber(value.number);
        }
    }
    // The record and the pending flag are separate, so both go back; otherwise a mistake in a
    // watch would look like an error of the program.
    g_InterpError = saved_error;
    g_StepFlags.error_pending = was_pending;
    return result;
}

std::string Quoted(const HostValue& value)
{
    return value.is_string ? "\"" + value.text + "\"" : value.text;
}

} // namespace

// Globals come first, then the locals of each level up to the current one, so a global hidden by a
// local of the same name still has its own row. Constants are left out.
std::vector<EngineVariable> ReadHostVariables()
{
    std::vector<EngineVariable> rows;
    for (int level = 0; level <= g_ScopeLevel; ++level) {
        for (const Variable* variable : g_ScopeTable[level].variables) {
            if (!variable->value.is_const)
                rows.push_back(HostRow(*variable, level));
        }
    }
    return rows;
}

// Returns the refusal to show, or an empty string when the expression may be evaluated. With an
// array A in the program, A(2)+RND gets past A and is refused at RND.
std::string ScreenWatchExpression(std::string_view expression)
{
    for (size_t at = 0; at < expression.size();) {
        const char ch = expression[at];
        if (ch == '"') {
            const size_t close = expression.find('"', at + 1);
            // After an unclosed quote the rest is string text, so there are no more names to
            // check.
            if (close == std::string_view::npos)
                break;
            at = close + 1;
        } else if (ch == '&') {
            // A literal such as &HFF is skipped whole, or HFF would be taken for a variable.
            ++at;
            while (at < expression.size() && source::IsIdentifierChar(expression[at]))
                ++at;
        } else if (common::IsLetter(ch) || ch == '_') {
            size_t end = at;
            while (end < expression.size() && source::IsIdentifierChar(expression[end]))
                ++end;
            // One type suffix belongs to the name, so that INKEY$ matches its entry in
            // kChangingNames.
            if (end < expression.size() && (expression[end] == '$' || expression[end] == '%' || expression[end] == '!'))
                ++end;
            const std::string name = common::UpperCase(expression.substr(at, end - at));
            // Blanks may stand before the bracket, so A (1) asks for the array too.
            const size_t next = expression.find_first_not_of(" \t", end);
            const bool bracket = next != std::string_view::npos && expression[next] == '(';
            at = end;
            // This and the routine check come before Exists, which accepts keywords and would let
            // such names through.
            if (std::ranges::find(kChangingNames, name) != std::end(kChangingNames))
                return "(not worked out: " + name + " would change what the program sees)";
            if (IsRoutineOfProgram(name))
                return "(not worked out: it would run the FUNCTION " + name + ")";
            if (!Exists(name, bracket))
                return "(no variable " + name + " yet)";
        } else {
            // A digit ends up here. For 1E5 the loop below then passes the E, and the next round
            // starts at the 5.
            ++at;
        }
        // A name character right after a number belongs to it: "1E5" holds no name.
        while (at < expression.size() && common::IsDigit(expression[at - 1]) &&
               source::IsIdentifierChar(expression[at]))
            ++at;
    }
    return {};
}

// type is written only on success; a refusal or an error comes back in brackets and leaves the
// caller's type as it was.
std::string EvaluateHostWatch(std::string_view expression, std::string& type)
{
    if (std::string refusal = ScreenWatchExpression(expression); !refusal.empty())
        return refusal;
    const HostResult result = EvaluateOnHost(expression);
    if (!result.ok)
        return "(" + result.value + ")";
    type = result.is_string ? "String" : "Number";
    return result.is_string ? "\"" + result.value + "\"" : result.value;
}

std::optional<std::string> EvaluateHostHover(std::string_view expression)
{
    // Unlike a watch, a tip says nothing at all about what it may not work out.
    if (!ScreenWatchExpression(expression).empty())
        return std::nullopt;
    const HostResult result = EvaluateOnHost(expression);
    // A tip also needs consumed_all, so it appears only when the whole text was worked out.
    if (!result.ok || !result.consumed_all)
        return std::nullopt;
    return result.is_string ? "\"" + result.value + "\"" : result.value;
}

// For an array this is the element used last, or the shape while none has been used. Watches don't
// move that element, because EvaluateOnHost restores it. A name without a value gives an empty
// string.
std::string HostBreakOnValue(std::string_view name)
{
    if (const Variable* variable = FindVisibleVariable(name); variable && variable->IsArray()) {
        if (!variable->last_used)
            return DescribeArrayShape(variable->Shape());
        return Quoted(ReadHostElement(*variable, LastUsedElementKey(*variable)));
    }
    const std::optional<HostValue> value = ReadHostValue(name);
    return value ? Quoted(*value) : std::string();
}

std::string HostLastUsedIndex(std::string_view name)
{
    const Variable* array = FindVisibleVariable(name);
    if (!array || !array->last_used)
        return {};
    const std::string element = LastUsedElementKey(*array);
    const size_t open = element.find('(');
    // Takes what is between the brackets, so the key must end in one: for B(2,5) open is 1 and the
    // size is 6, and three characters from position 2 give 2,5.
    return element.substr(open + 1, element.size() - open - 2);
}

} // namespace host
