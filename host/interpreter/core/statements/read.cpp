// READ and RESTORE. An item is evaluated when it is read, so it may be any expression.
#include "common/text/encoding.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/program/data_items.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/function_table.h"

namespace host {
namespace {

// A name that means nothing would be read as 0, but in DATA it is a word.
bool IsBareWord(std::u16string_view item)
{
    if (NameLength(item) != item.size())
        return false;
    const std::string name = ToUpperName(item);
    return !FindVariable(name) && !IsFunctionName(name) && !FindBuiltinFunction(name) && !name.starts_with("KX.");
}

// What is no expression is taken as text.
InterpValue EvaluateItem(const std::u16string& item)
{
    if (IsBareWord(item))
        return StringValue(item);

    const int level = g_ScopeLevel;
    const ScannerGuard guard(item);
    InterpValue value = EvalExpression();
    if (ExpectStatementEnd() || !CheckRunGoesOn())
        return value;
    ClearInterpreterError();
    AbandonCallsAbove(level);
    return StringValue(item);
}

// The next item, as a string or a number. False after an error.
bool ReadItem(bool wants_string, InterpValue& value)
{
    if (!Require(g_DataPointer < g_DataItems.size(), "No more DATA to READ"))
        return false;
    value = EvaluateItem(std::u16string(g_DataItems[g_DataPointer++].text));
    if (wants_string && !value.IsString())
        SetValueString(value, PrintTextOfValue(value));
    else if (!wants_string && value.IsString())
        SetInterpreterError("READ: \"" + common::ToUtf8(value.text) + "\" is not a number");
    return !ErrorPending();
}

// A whole array takes one item an element, the first index varying fastest.
void ReadArray()
{
    const ArrayRef array = ScanArrayArgument();
    InterpValue value;
    for (int64_t k = 0; array && k < array.Count() && ReadItem(array.IsString(), value); ++k)
        array.Set(k, value);
}

void ReadOne()
{
    if (IsArrayArgumentNext())
        return ReadArray();
    const VariableRef variable = ScanVariableForWrite();
    InterpValue value;
    if (ReadItem(variable.IsString(), value))
        AssignVariable(variable, value);
}

} // namespace

// READ variable | array() [, ...]
void StmtRead()
{
    do {
        ReadOne();
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

// RESTORE [label | line number]
void StmtRestore()
{
    const std::string target = ToUpperName(GetRestOfStatement());
    if (target.empty())
        g_DataPointer = 0;
    else if (const auto label = g_Labels.find(target); label != g_Labels.end())
        g_DataPointer = FindDataItem(label->second);
    else
        SetInterpreterError("RESTORE: label or line " + target + " not found");
}

} // namespace host
