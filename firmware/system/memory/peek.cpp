// PEEK(form): memory, variables, the records of the interpreter, CSUB code and the stepper's state.
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/csub_records.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/variables.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/system/memory/raw_memory.h"

namespace fw {
namespace {

constexpr int kSegmentSize = 65536; // of the old two-number form PEEK(hi, lo)

// The address of a variable's value, string, element or first element; a whole array may be named as a().
uint32_t VariableAddress(Text name)
{
    return AddressOf(findvar(name, kMustExist | kWholeArray));
}

// PEEK(BP p%), PEEK(SP p%) and PEEK(WP p%): the unsigned value at the address that p% holds, which then moves on.
template <typename T>
Value WalkPointer(Text name, const char* misaligned)
{
    const Variable pointer = FindVariable(name, kMustExist);
    if (!pointer.IsInteger())
        error("Not integer variable");
    const auto address = static_cast<uint32_t>(pointer.Integer());
    if (address % sizeof(T) != 0)
        error(misaligned);
    const T value = LoadAt<T>(address);
    pointer.Integer() += sizeof(T);
    return Value::Integer(value);
}

// The routine named by the operand, as written or as a string, which must be a CSUB.
int FindCSub(Text operand)
{
    const auto find = [](Text name) {
        const int function = FindSubFun(name, true);
        return function >= 0 ? function : FindSubFun(name, false);
    };
    int routine = find(operand);
    if (routine < 0)
        routine = find(AsText(getCstring(SkipSpaces(operand))));
    if (routine < 0 || commandtbl_at(subfun[routine]) != cmdCSUB)
        SyntaxError();
    return routine;
}

Value CodeAddress(Text operand)
{
    const int routine = FindCSub(operand);
    uint32_t address = GetCFunAddr(CFunctionFlash, routine, ProgMemory);
    if (address == 0 && CFunctionLibrary)
        address = GetCFunAddr(CFunctionLibrary, routine, LibMemory);
    if (address == 0)
        error("Internal fault 6(sorry)");
    return Value::Integer(address);
}

Value StepperAxis(char axis)
{
    float millimetres;
    if (!stepper_query_position_mm(axis, &millimetres))
        error("Stepper axis not configured");
    return Value::Float(millimetres);
}

Value StepperState(Text operand)
{
    static constexpr KeywordValue<char> kQueries[] = {
        {"ACTIVE", 'a'}, {"STATUS", 's'}, {"BUFFER", 'b'}, {"X", 'X'}, {"Y", 'Y'}, {"Z", 'Z'}, {"A", 'A'},
    };
    const auto* query = MatchKeyword(operand, kQueries);
    if (!query)
        error("Expected X, Y, Z, A, ACTIVE, STATUS, or BUFFER");
    switch (query->value) {
    case 'a': return Value::Integer(stepper_query_active());
    case 's': return Value::Integer(stepper_query_status_bitmap());
    case 'b': return Value::Integer(stepper_query_buffer_free());
    default: return StepperAxis(query->value);
    }
}

// The forms with one argument get the text behind their keyword; those with two get the second argument too.
struct PeekForm {
    const char* keyword;
    int arguments;
    Value (*read)(Text operand, Text second);
};

constexpr PeekForm kForms[] = {
    {"INT8", 1, [](Text at, Text) { return Value::Integer(LoadAt<uint8_t>(GetPeekAddr(at))); }},
    {"VARADDR", 1, [](Text name, Text) { return Value::Integer(VariableAddress(name)); }},
    {"BP", 1, [](Text name, Text) { return WalkPointer<uint8_t>(name, ""); }},
    {"WP", 1, [](Text name, Text) { return WalkPointer<uint32_t>(name, "Not on word boundary"); }},
    {"SP", 1, [](Text name, Text) { return WalkPointer<uint16_t>(name, "Not on short boundary"); }},
    {"VAR", 2,
     [](Text name, Text offset) {
         const uint32_t base = VariableAddress(name);
         return Value::Integer(LoadAt<uint8_t>(base + static_cast<uint32_t>(getinteger(offset))));
     }},
    {"VARHEADER", 1,
     [](Text name, Text) {
         findvar(name, kMustExist | kWholeArray);
         return Value::Integer(AddressOf(g_slotrec[g_VarIndex]));
     }},
    {"CFUNADDR", 1, [](Text name, Text) { return CodeAddress(name); }},
    // These clear the low bits of the address rather than refuse it.
    {"WORD", 1, [](Text at, Text) { return Value::Integer(LoadAt<uint32_t>(GetPeekAddr(at) & ~3u)); }},
    {"SHORT", 1, [](Text at, Text) { return Value::Integer(LoadAt<uint16_t>(GetPeekAddr(at) & ~1u)); }},
    {"INTEGER", 1, [](Text at, Text) { return Value::Integer(LoadAt<int64_t>(GetPeekAddr(at) & ~7u)); }},
    {"FLOAT", 1, [](Text at, Text) { return Value::Float(LoadFloatAt(GetPeekAddr(at) & ~7u)); }},
    {"STEPPER", 1, [](Text query, Text) { return StepperState(query); }},
    {"PROGMEM", 2,
     [](Text, Text offset) {
         return Value::Integer(LoadAt<uint8_t>(AddressOf(ProgMemory) + static_cast<uint32_t>(getinteger(offset))));
     }},
    {"VARTBL", 2, [](Text, Text) -> Value { error("VARTBL has been removed: use PEEK(VARHEADER var)"); }},
};

} // namespace

uint32_t GetPeekAddr(Text text)
{
    return static_cast<uint32_t>(getinteger(text));
}

uint32_t GetPokeAddr(Text text)
{
    return GetPeekAddr(text);
}

// PEEK(INT8 addr) and the other forms of the table; PEEK(hi, lo) is the byte at hi * 65536 + lo.
void fun_peek()
{
    const Arguments args(ep, 2);
    Text operand = args[0];
    const PeekForm* form = MatchKeyword(operand, kForms);
    const int wanted = form ? form->arguments : 2;
    if (args.size() != wanted)
        SyntaxError();
    if (form)
        return ReturnValue(form->read(operand, args[1]));

    const auto high = static_cast<uint32_t>(args.Int(0));
    const auto low = static_cast<uint32_t>(args.Int(1));
    ReturnInteger(LoadAt<uint8_t>(high * kSegmentSize + low));
}

} // namespace fw
