/*
 * Creates, finds and writes the interpreter's variables by scope level and key. A declaration
 * passes the name checks, then takes over a predeclared entry or adds a new one; adding stamps the
 * symbol with the program version, which lets later declarations skip those checks. Reads and
 * writes by key share one lookup, which turns a key such as "A(3)" into a slot of the array kept
 * under "A()". Statement arguments are read from the shared scan position instead, which is
 * rewound when the first reading of the text does not fit.
 */
#include "host/interpreter/core/variables/variables.h"

#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/statics.h"
#include "host/interpreter/functions/function_table.h"

#include <charconv>

namespace host {
namespace {

bool CheckFunctionName(std::string_view key)
{
    if (FunctionNeedsArguments(key)) {
        SetInterpreterError(std::string(NameBeforeParen(key)) +
                            " is the name of a built-in function, so it can't be a variable: choose another name");
    }
    // The answer is the pending-error state, so an error raised earlier refuses the name too.
    return ErrorPending();
}

Variable* Redeclare(Variable& variable, ValueType type)
{
    if (!variable.predeclared) {
        SetInterpreterError(variable.Key() + " is already declared");
        return nullptr;
    }
    // Clearing the flag lets a predeclared variable be declared only once: the next declaration at
    // this level fails the test above. Its old value and array are dropped.
    variable.predeclared = false;
    variable.value = {.type = type};
    variable.array = {};
    return &variable;
}

// The indexes of "3)" or "3,4)", and how many there are; 0 when the text is neither.
int ParseSubscript(std::string_view text, ArrayIndex& index)
{
    const char* const end = text.data() + text.size();
    auto read = std::from_chars(text.data(), end, index.first);
    // The end is tested before the character is read, because a string_view need not be followed
    // by a terminator.
    const bool has_second = read.ec == std::errc() && read.ptr != end && *read.ptr == ',';
    if (has_second)
        read = std::from_chars(read.ptr + 1, end, index.second);
    // Only the closing bracket may be left over: "3)" gives 1 and "3,4)" gives 2, while "3", "3x)"
    // and "1,2,3)" give 0.
    if (read.ec != std::errc() || std::string_view(read.ptr, end) != ")")
        return 0;
    return has_second ? 2 : 1;
}

bool IsElementKey(std::string_view key)
{
    return key.ends_with(')') && !key.ends_with("()");
}

void StoreBytesInArray(const std::string& name, std::span<const uint8_t> bytes)
{
    const ArrayRef array = FindArray(name);
    // Both tests come before the first write, so a refused delivery changes no element. A delivery
    // shorter than the array leaves the remaining elements as they were.
    if (!Require(static_cast<bool>(array), "Array " + name + " is not declared") ||
        !Require(std::ssize(bytes) <= array.Shape().FirstExtent(), "Array " + name + " is too small"))
        return;
    for (size_t k = 0; k < bytes.size(); ++k)
        array.Set(k, array.IsString() ? StringValue(std::u16string(1, bytes[k])) : IntegerValue(bytes[k]));
}

} // namespace

ValueType TypeFromNameSuffix(std::string_view name)
{
    // An empty name has no last character to read, so it takes the default type.
    switch (name.empty() ? '\0' : name.back()) {
    case '$': return ValueType::String;
    case '%': return ValueType::Integer;
    case '!': return ValueType::Float;
    default: return g_InterpOptions.default_type;
    }
}

VariableRef ScanFloatVariable(std::u16string_view text)
{
    const ScannerGuard guard(text);
    const VariableRef variable = ScanVariableForWrite();
    if (!ExpectStatementEnd() || !Require(!variable.IsString() && !variable.IsInteger(), "Invalid variable"))
        return {};
    return variable;
}

void AssignVariable(const VariableRef& variable, const InterpValue& value)
{
    if (SimVar* storage = ErrorPending() ? nullptr : variable.Get())
        AssignVariable(*storage, value);
}

Variable* DeclareVariableChecked(int level, Symbol& symbol, ValueType type)
{
    const bool approved = symbol.approved_for == g_ProgramVersion;
    if (!approved && (CheckRoutineNameClash(symbol.key) || CheckReservedVariableName(symbol.key)))
        return nullptr;
    // This lookup runs even for an approved symbol, since approval concerns the name and not
    // whether the level already holds it.
    if (Variable* existing = FindVariableInScope(level, symbol))
        return Redeclare(*existing, type);
    // Tested only for a new variable, so redeclaring a predeclared one does not depend on it.
    if (!approved && CheckFunctionName(symbol.key))
        return nullptr;
    symbol.approved_for = g_ProgramVersion;
    return &AddVariable(level, symbol, type);
}

Variable* DeclareVariable(int level, std::string_view key, ValueType type)
{
    return DeclareVariable(level, InternKey(key), type);
}

Variable* DeclareArray(int level, std::string_view key, ValueType type, const ArrayShape& shape)
{
    // The shape is tested first, so that an impossible size leaves no variable behind without its
    // array.
    Variable* variable = Require(shape.IsAddressable(), kNotEnoughMemory) ? DeclareVariable(level, key, type) : nullptr;
    if (variable)
        variable->array = SimArray(type, shape);
    return variable;
}

bool CheckReservedVariableName(std::string_view key)
{
    return !Require(!IsReservedWord(key), "Variable name");
}

bool CheckRoutineNameClash(std::string_view key)
{
    const std::string_view base = BaseVariableName(key);
    if (g_RoutineBaseNames.contains(base) || g_CsubNames.contains(base))
        SetInterpreterError("A sub/fun has the same name: " + std::string(base));
    return ErrorPending();
}

VariableRef FindReferenceInScope(int level, std::string_view key)
{
    if (!IsElementKey(key)) {
        Variable* variable = FindVariableInScope(level, key);
        return variable ? VariableRef(*variable) : VariableRef();
    }

    const std::string_view name = NameBeforeParen(key);
    Variable* array = FindVariableInScope(level, std::string(name) + "()");
    ArrayIndex index;
    // For "A(3,4)" the text after the bracket is "3,4)", which parses as 2 and so matches only a
    // two-dimensional array; the slot must also exist.
    if (!array || ParseSubscript(key.substr(name.size() + 1), index) != array->Shape().dims ||
        !array->array.HasSlot(index))
        return {};
    return {*array, index};
}

InterpValue ReadVariableInScope(int level, std::string_view key, ValueType type)
{
    InterpValue value{.type = type};
    if (const VariableRef variable = FindReferenceInScope(level, key))
        LoadVariableValue(*variable.Read(), value);
    return value;
}

void SetVariableInScope(int level, std::string_view key, ValueType type, const InterpValue& value)
{
    // An existing variable keeps its own type; `type` counts only for one created here. Elements
    // are not created, so a missing array is reported as an index error as well.
    if (const VariableRef variable = FindReferenceInScope(level, key))
        AssignVariable(*variable.Get(), value);
    else if (IsElementKey(key))
        SetInterpreterError(kIndexOutOfBounds);
    else
        AssignVariable(AddVariable(level, InternKey(key), type).value, value);
}

void SetVariableByName(std::string_view name, double value)
{
    if (name.empty())
        return;
    const ValueType type = TypeFromNameSuffix(name);
    Symbol& symbol = InternKey(name);
    Variable* variable = FindVariableInScope(0, symbol);
    // Returning before the creation keeps a number sent to a missing "A$" from leaving an empty
    // string variable behind.
    if (!variable && type == ValueType::String)
        return;
    if (!variable)
        variable = &AddVariable(0, symbol, type);
    // The variable's actual type decides here, not the suffix of the name.
    if (!variable->value.IsString() && !variable->value.is_const && !variable->IsArray())
        variable->value.SetNumber(value);
}

void StoreReceivedData(std::span<const uint8_t> bytes)
{
    const size_t start = g_StatementText.position;
    const std::string name = ScanName();
    if (!Require(!name.empty(), "Variable expected for the received data"))
        return;
    if (AcceptText("(") && AcceptText(")"))
        return StoreBytesInArray(name, bytes);

    // The name, and perhaps an opening bracket, has been consumed, so "A(3)" must be scanned again
    // from its start.
    g_StatementText.position = start;
    const VariableRef variable = ScanVariableForWrite();
    // Bytes 72 and 105 become "Hi" in a string, but a number takes only the first, 72. With no
    // bytes the number becomes 0.
    AssignVariable(variable, variable.IsString() ? StringValue(std::u16string(bytes.begin(), bytes.end()))
                                                 : IntegerValue(bytes.empty() ? 0 : bytes.front()));
}

std::string ScanNameArgument()
{
    const size_t start = g_StatementText.position;
    std::string name = ScanName();
    // The name must be the whole argument and not a variable's; otherwise the text is evaluated
    // from its start, so a string variable supplies its contents as the name.
    if (!name.empty() && (PeekChar() == ',' || PeekChar() == ')') && !FindVariable(name))
        return name;
    g_StatementText.position = start;
    return ToUpperName(TrimSpaces(EvalString()));
}

void ClearVariables(int from_level)
{
    // Levels below `from_level` keep their variables, but the scope level returns to 0 and the
    // statics are forgotten whatever it is.
    for (int level = kMaxScopeLevel; level >= from_level; --level)
        ClearScope(level);
    g_ScopeLevel = 0;
    ForgetStaticVariables();
}

} // namespace host
