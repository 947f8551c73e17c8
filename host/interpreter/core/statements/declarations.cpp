// Statements that create, reshape and remove whole variables.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/references.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/statics.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {
namespace {

// One name of a DIM, LOCAL or CONST list.
struct Declaration {
    std::string name;
    ValueType type;
    ArrayShape shape; // of no dimensions for a scalar
};

// name [(bounds)]
Declaration ScanDeclaredName(std::optional<ValueType> list_type)
{
    Declaration declaration{ScanName()};
    declaration.type = list_type.value_or(TypeFromNameSuffix(declaration.name));
    if (Require(!declaration.name.empty(), "Variable name expected") && AcceptText("("))
        declaration.shape = ScanArrayBounds();
    return declaration;
}

// Where the length of LENGTH n ends: at the "=" of an initial value, which would otherwise be read as a comparison,
// or at the "," before the next name.
size_t EndOfLength()
{
    const std::u16string_view text = g_StatementText.text;
    int depth = 0;
    bool quoted = false;
    for (size_t i = g_StatementText.position; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'(' || c == u')'))
            depth += c == u'(' ? 1 : -1;
        else if (!quoted && depth == 0 && (c == u'=' || c == u','))
            return i;
    }
    return text.size();
}

// [AS type] [LENGTH n]. Strings have no fixed length here, so n is only evaluated.
void ScanTypeClause(Declaration& declaration)
{
    declaration.type = ScanAsType().value_or(declaration.type);
    if (AcceptKeyword("LENGTH")) {
        const size_t start = g_StatementText.position;
        const size_t end = EndOfLength();
        EvalNumberText(g_StatementText.text.substr(start, end - start));
        g_StatementText.position = end;
    }
}

// (value [, value ...]), the first index varying fastest
void ScanInitialValues(const ArrayRef& array)
{
    const int64_t count = array.Count();
    const std::string what = " values for " + array.Name() + "() (it has " + std::to_string(count) + " elements)";
    int64_t given = 0;
    ReadText("(", "Expected ( before the list of values");
    do {
        const InterpValue value = EvalExpression();
        if (given == count)
            SetInterpreterError("Too many" + what);
        if (!ErrorPending())
            array.Set(given++, value);
    } while (!ErrorPending() && AcceptText(","));
    ReadText(")");
    RaiseUnless(given == count, "Not enough" + what);
}

void DeclareOneArray(int level, const Declaration& declaration)
{
    Variable* array = DeclareArray(level, declaration.name + "()", declaration.type, declaration.shape);
    if (array && AcceptText("="))
        ScanInitialValues(ArrayRef(*array));
}

// The initial value comes first, so that it can use a global of the same name.
void DeclareOneScalar(int level, const Declaration& declaration)
{
    const std::optional<InterpValue> value = AcceptText("=") ? std::optional(EvalExpression()) : std::nullopt;
    Variable* variable = ErrorPending() ? nullptr : DeclareVariable(level, declaration.name, declaration.type);
    if (variable && value)
        AssignVariable(variable->value, *value);
}

// [[AS] type], for every name of the list
std::optional<ValueType> AcceptListType()
{
    const size_t start = g_StatementText.position;
    const bool as = AcceptKeyword("AS");
    const std::optional<ValueType> type = AcceptTypeWord();
    if (as && !type)
        g_StatementText.position = start;
    return type;
}

// [[AS] type] name [(bounds)] [AS type] [LENGTH n] [= value], ... An AS after the name wins over the type before it.
void DeclareList(int level)
{
    const std::optional<ValueType> list_type = AcceptListType();
    do {
        Declaration declaration = ScanDeclaredName(list_type);
        if (ErrorPending() || DeclareStructVariable(level, declaration.name, declaration.shape))
            continue;
        ScanTypeClause(declaration);
        if (!ErrorPending())
            (declaration.shape.dims > 0 ? DeclareOneArray : DeclareOneScalar)(level, declaration);
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

// Without a suffix a constant is a string or a float, according to its value. The main program's constants are global;
// one that a SUB or FUNCTION declares belongs to its call, as its LOCALs do, and is made again at each call.
void DeclareConstant()
{
    Declaration declaration = ScanDeclaredName(std::nullopt);
    if (ErrorPending())
        return;
    RaiseUnless(!IsReservedWord(declaration.name), "Invalid syntax");
    ScanTypeClause(declaration);
    if (!Require(declaration.shape.dims == 0 && AcceptText("="), "Expected CONST name = value"))
        return;
    const InterpValue value = EvalExpression();
    if (!IsTypeSuffix(declaration.name.back()))
        declaration.type = value.IsString() ? ValueType::String : ValueType::Float;
    Variable* constant = ErrorPending() ? nullptr : DeclareVariable(g_ScopeLevel, declaration.name, declaration.type);
    if (constant) {
        AssignVariable(constant->value, value);
        constant->value.is_const = !ErrorPending();
    }
}

// The names that the rest of the statement declares. Nothing is read or evaluated.
std::vector<std::string> ListDeclaredNames()
{
    std::vector<std::string> names;
    for (const std::u16string& item : SplitTopLevelArgs(GetRestOfStatement())) {
        const ScannerGuard guard(item);
        AcceptTypeWord();
        names.push_back(ScanName());
    }
    return names;
}

// Removes the scalar, the array and the structure of that name. False when the level has none of them.
bool EraseFromLevel(int level, const std::string& name)
{
    const bool is_structure = FindVariableInScope(level, name + "{}") != nullptr;
    std::vector<Variable*> doomed;
    for (Variable* variable : g_ScopeTable[level].variables) {
        const std::string& key = variable->Key();
        if (NameBeforeParen(key) == name || (is_structure && (key == name + "{}" || key.starts_with(name + "."))))
            doomed.push_back(variable);
    }
    for (Variable* variable : doomed)
        RemoveVariable(*variable);
    return !doomed.empty();
}

void EraseOne()
{
    const std::string name = ScanName();
    if (!Require(!name.empty(), "ERASE: variable name expected") ||
        (AcceptText("(") && !ExpectText(")", "ERASE takes whole arrays, e.g. dat()")))
        return;
    if (!EraseFromLevel(g_ScopeLevel, name) && !EraseFromLevel(0, name))
        SetInterpreterError("ERASE: cannot find " + name);
}

void RedimOne(bool preserve)
{
    const std::string name = ScanName();
    if (!Require(!name.empty() && AcceptText("("), "Expected array(dimensions)"))
        return;
    const ArrayShape shape = ScanArrayBounds();
    Variable* variable = FindVariable(name + "()");
    if (!Require(variable != nullptr, "Array " + name + " is not declared (DIM it first)"))
        return;

    const ArrayShape& old = variable->Shape();
    RaiseUnless(shape.dims == old.dims, "REDIM cannot change the number of dimensions of " + name + "()");
    RaiseUnless(shape.FirstExtent() > 0 && shape.SecondExtent() > 0, "Dimensions out of bounds");
    RaiseUnless(!preserve || shape.dims == 1 || shape.d1 == old.d1, "With PRESERVE only the last dimension can change");
    if (!Require(shape.IsAddressable(), kNotEnoughMemory))
        return;
    if (preserve)
        variable->array.Reshape(shape);
    else
        variable->array = SimArray(variable->value.type, shape);
}

// The level that LOCAL declares in: the running routine's. The main program, GOSUB routines included, has none.
bool IsLocalAllowed()
{
    return Require(g_ScopeLevel > 0, "Invalid here");
}

// LOCAL list, read once. A list of plain names, which is what most are, is declared without reading it again.
class Local final : public Statement {
public:
    Local() : arguments_(SourcePosition::Here())
    {
        const std::optional<ValueType> list_type = AcceptTypeWord();
        do {
            std::string name = ScanName();
            if (name.empty() || PeekChar() == '(' || StartsWithWord(GetRestOfStatement(), "AS"))
                return;
            // Without a type word or suffix the type is OPTION DEFAULT's at the time.
            std::optional<ValueType> type = list_type;
            if (!type && IsTypeSuffix(name.back()))
                type = TypeFromNameSuffix(name);
            names_.push_back({&InternKey(name), type});
        } while (AcceptText(","));
        is_plain_ = AtStatementEnd();
    }

    void Run() const override
    {
        if (!is_plain_) {
            arguments_.ResumeScan();
            return StmtLocal();
        }
        if (!IsLocalAllowed())
            return;
        for (const PlainName& name : names_) {
            if (!DeclareVariable(g_ScopeLevel, *name.symbol, name.type.value_or(g_InterpOptions.default_type)))
                return;
        }
    }

private:
    struct PlainName {
        Symbol* symbol;
        std::optional<ValueType> type;
    };

    SourcePosition arguments_;
    std::vector<PlainName> names_;
    bool is_plain_ = false;
};

} // namespace

StatementPtr CompileLocal()
{
    return std::make_unique<Local>();
}

// DIM declares globals, also inside a routine.
void StmtDim()
{
    DeclareList(0);
}

void StmtLocal()
{
    if (IsLocalAllowed())
        DeclareList(g_ScopeLevel);
}

// CONST name = value [, name = value ...]
void StmtConst()
{
    do {
        DeclareConstant();
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

// As LOCAL at the routine's first call; later calls get the variables back as they were left.
void StmtStatic()
{
    if (Require(g_ScopeLevel > 0, "STATIC can only be used inside a SUB or FUNCTION") &&
        !RestoreStaticVariables(ListDeclaredNames()))
        DeclareList(g_ScopeLevel);
}

// ERASE name [()] [, ...]
void StmtErase()
{
    do {
        EraseOne();
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

void StmtClear()
{
    if (ExpectStatementEnd() && Require(g_ScopeLevel == 0, "CLEAR cannot be used inside a SUB or FUNCTION"))
        ClearVariables();
}

// REDIM [PRESERVE] name(bounds) [, ...]
void StmtRedim()
{
    const bool preserve = AcceptKeyword("PRESERVE");
    do {
        RedimOne(preserve);
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

} // namespace host
