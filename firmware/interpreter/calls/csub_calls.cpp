// Calls of CSUB routines, and the small routines that the firmware offers such code through its call table.
//
// A CSUB holds machine code for the board's processor, which cannot run on a PC. A call is checked as the board would
// check it, the record found and the arguments evaluated, and then refused; there is one entry point, RunCSubCode,
// where an emulator of that processor would go.
#include "firmware/interpreter/calls/csub_calls.h"

#include <cmath>
#include <limits>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/csub_records.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constexpr int kMaxCSubArguments = 16;

// The parameter types of the definition's list; all 0 when it names none.
std::array<int, kMaxCSubArguments> ParameterTypes(Text list)
{
    std::array<int, kMaxCSubArguments> types{};
    Text p = SkipSpaces(list);
    if (*p == '(')
        ++p;
    for (int n = 0; n < kMaxCSubArguments; ++n) {
        p = SkipSpaces(p);
        if (*p == 0 || *p == ')' || *p == '\'')
            break;
        if (const Text rest = checkstring(p, "INTEGER"))
            types[n] = kTypeInteger, p = rest;
        else if (const Text rest = checkstring(p, "FLOAT"))
            types[n] = kTypeFloat, p = rest;
        else if (const Text rest = checkstring(p, "STRING"))
            types[n] = kTypeString, p = rest;
        else if (FindStructType(NameAt(p)) >= 0)
            types[n] = kTypeStruct, p = SkipName(p);
        else if (n == 0)
            break; // an untyped list
        else
            error("Variable type");
        p = SkipSpaces(p);
        if (*p == ',')
            ++p;
    }
    return types;
}

// A bare variable name, passed by address; anything else is an expression.
bool IsBareVariable(Text argument)
{
    const Text p = SkipSpaces(argument);
    if (!IsNameStart(*p) && !IsSymbolReference(*p))
        return false;
    const Text end = SkipSpaces(skipvar(p, true));
    return *end == 0 || *end == ')';
}

void CheckArguments(Text arguments, const std::array<int, kMaxCSubArguments>& types)
{
    Text p = SkipSpaces(arguments);
    if (*p == '(')
        ++p;
    if (*SkipSpaces(p) == ')')
        return;
    const ArgumentItems items = MakeCommaSeparatedArgs(p, 2 * kMaxCSubArguments - 1);
    for (int n = 0; n * 2 < items.count(); ++n) {
        const Text argument = items[2 * n];
        if (*argument == 0)
            continue;
        if (IsBareVariable(argument)) {
            const Variable v = FindVariable(argument);
            if (types[n] && !(v.type & types[n]))
                error("Incompatible type");
        } else {
            Text q = argument;
            evaluate(q, types[n] ? types[n] : kTypeAny);
        }
    }
}

std::string_view CSubName(Text definition)
{
    return NameAt(SkipSpaces(definition + 2));
}

[[noreturn]] void RunCSubCode(Text definition, const BinaryRecord*)
{
    error("CSUB $ is machine code: it can't run on a PC", CSubName(definition));
}

} // namespace

void CallCFunction(Text definition, Text arguments, Text types, Text line)
{
    const BinaryRecord* record = FindCFunction(CFunctionFlash, definition, ProgMemory);
    if (!record && CFunctionLibrary)
        record = FindCFunction(CFunctionLibrary, definition, LibMemory);
    if (!record)
        error("Internal fault 5(sorry)");
    const std::array<int, kMaxCSubArguments> parameter_types = ParameterTypes(types);
    CurrentLinePtr = line;
    CheckArguments(arguments, parameter_types);
    RunCSubCode(definition, record);
}

// ---- The call table's routines ----

uint64_t uSecFunc(uint64_t us)
{
    const uint64_t target = time_us_64() + us;
    while (time_us_64() < target)
        tight_loop_contents();
    return target;
}
uint64_t uSecTimer()
{
    return time_us_64();
}
void PIOExecute(int pio, int sm, uint32_t instruction)
{
    qln_pio_exec(pio, static_cast<unsigned>(sm), static_cast<uint16_t>(instruction));
}

double FAdd(double a, double b)
{
    return a + b;
}
double FSub(double a, double b)
{
    return a - b;
}
double FMul(double a, double b)
{
    return a * b;
}
double FDiv(double a, double b)
{
    return a / b;
}
int FCmp(double a, double b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}
float SAdd(float a, float b)
{
    return a + b;
}
float SSub(float a, float b)
{
    return a - b;
}
float SMul(float a, float b)
{
    return a * b;
}
float SDiv(float a, float b)
{
    return a / b;
}
int SCmp(float a, float b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}
double LoadFloat(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}
double IntToFloat(int64_t n)
{
    return static_cast<double>(n);
}
float DtoS(double x)
{
    return static_cast<float>(x);
}
double StoD(float x)
{
    return x;
}
int64_t StoI(float x)
{
    return static_cast<int64_t>(x < 0 ? x - 0.5f : x + 0.5f);
}
float ItoS(int64_t n)
{
    return static_cast<float>(n);
}
// The signed divisions would trap on the one quotient that overflows; the board's divider gives the dividend.
int32_t IDiv(int32_t a, int32_t b)
{
    return b == 0 ? 0 : (b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b);
}
int32_t IMod(int32_t a, int32_t b)
{
    return b == 0 || b == -1 ? 0 : a % b;
}
int64_t LMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int64_t LDiv(int64_t a, int64_t b)
{
    return b == 0 ? 0 : (b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b);
}
int64_t LMod(int64_t a, int64_t b)
{
    return b == 0 || b == -1 ? 0 : a % b;
}
uint64_t LShl(uint64_t value, int count)
{
    return value << (count & 63);
}
uint64_t LLsr(uint64_t value, int count)
{
    return value >> (count & 63);
}
int64_t LAsr(int64_t value, int count)
{
    return value >> (count & 63);
}

void CallExecuteProgram(Text statements)
{
    const Text saved = nextstmt;
    ++g_LocalIndex;
    ExecuteProgram(statements);
    --g_LocalIndex;
    nextstmt = saved;
    g_TempMemoryIsChanged = true;
}

} // namespace fw
