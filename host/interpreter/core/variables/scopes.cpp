#include "host/interpreter/core/variables/scopes.h"

#include "host/interpreter/core/variables/level_records.h"

#include "host/interpreter/core/errors.h"

#include <deque>
#include <unordered_map>

namespace host {
namespace {

// Each key is a view of its own symbol's.
std::unordered_map<std::string_view, std::unique_ptr<Symbol>> g_symbols;

// The records themselves, which g_FreeRecords chains once they are free.
std::deque<Variable> g_records;

const Symbol* FindSymbol(std::string_view key)
{
    const auto found = g_symbols.find(key);
    return found == g_symbols.end() ? nullptr : found->second.get();
}

// The pointer that leads to the symbol's variable of that level, or to where one would go.
Variable*& LinkFor(Symbol& symbol, int level)
{
    if (level == 0)
        return symbol.global;
    Variable** link = &symbol.innermost;
    while (*link && (*link)->level > level) [[unlikely]]
        link = &(*link)->outer;
    return *link;
}

// A record keeps the room of a short text for the variable that takes it next, which is often the same routine's
// parameter or LOCAL at its next call: a string passed in is then copied without asking the heap for room at every
// call. A longer text's room goes back to the heap.
constexpr size_t kKeptTextRoom = 256;

} // namespace

[[gnu::noinline]] void ReleaseStorage(Variable& variable)
{
    if (variable.Shape().dims != 0)
        variable.array = {};
    if (variable.value.text.capacity() <= kKeptTextRoom)
        variable.value.text.clear();
    else
        std::u16string().swap(variable.value.text);
}

[[gnu::noinline]] void UnlinkBelowDeeperLevels(Variable& variable)
{
    LinkFor(*variable.symbol, variable.level) = variable.outer;
}

Symbol& InternKey(std::string_view key)
{
    if (const auto found = g_symbols.find(key); found != g_symbols.end())
        return *found->second;
    auto symbol = std::make_unique<Symbol>(Symbol{std::string(key)});
    const std::string_view own_key = symbol->key;
    return *g_symbols.emplace(own_key, std::move(symbol)).first->second;
}

std::string VariableRef::Key() const
{
    if (!Owner())
        return {};
    const std::string& key = owner_->Key();
    return is_element_ ? key.substr(0, key.find('(')) + owner_->Shape().Subscript(index_) : key;
}

void VariableRef::ReportGone()
{
    SetInterpreterError(kVariableGone);
}

Variable* FindVariable(std::string_view key)
{
    const Symbol* symbol = FindSymbol(key);
    return symbol ? FindVariable(*symbol) : nullptr;
}

Variable* FindVariableInScope(int level, std::string_view key)
{
    const Symbol* symbol = FindSymbol(key);
    return symbol ? FindVariableInScope(level, *symbol) : nullptr;
}

int FindVariableScope(std::string_view key)
{
    const Variable* variable = FindVariable(key);
    return variable ? variable->level : -1;
}

namespace {

// For AddVariable, which then finds a free record and room in its level's list.
[[gnu::noinline]] Variable& AddVariableAfterMakingRoom(int level, Symbol& symbol, ValueType type)
{
    if (!g_FreeRecords)
        g_FreeRecords = &g_records.emplace_back();
    std::vector<Variable*>& variables = g_ScopeTable[level].variables;
    if (variables.size() == variables.capacity())
        variables.reserve(2 * variables.size() + 8);
    return AddVariable(level, symbol, type);
}

} // namespace

Variable& AddVariable(int level, Symbol& symbol, ValueType type)
{
    // Routine calls make and drop variables all the time: the common case takes no more registers than it needs.
    std::vector<Variable*>& variables = g_ScopeTable[level].variables;
    if (!g_FreeRecords || variables.size() == variables.capacity()) [[unlikely]]
        return AddVariableAfterMakingRoom(level, symbol, type);
    return TakeFreeRecord(variables, LinkFor(symbol, level), level, symbol, type);
}

void RemoveVariable(Variable& variable)
{
    ScopeRecord& scope = g_ScopeTable[variable.level];
    std::erase(scope.variables, &variable);
    variable.bound_to = nullptr;
    if (scope.end_work & kCopiesRecordsBack) // the places after it have moved
        scope.bound_from = 1;
    ReleaseRecord(variable);
}

// A level left without its end, or after it: the bindings that its records hold are forgotten.
[[gnu::noinline]] void ForgetEndWork(ScopeRecord& scope)
{
    if (scope.end_work & kCopiesRecordsBack) {
        for (Variable* variable : scope.variables)
            variable->bound_to = nullptr;
    }
    scope.static_names.clear();
    scope.end_work = 0;
}

void ClearScope(int level)
{
    ClearScope(g_ScopeTable[level]);
}

void ClearScope(ScopeRecord& scope)
{
    ReleaseScope(scope);
}

void CloseScopesAbove(int level)
{
    for (; g_ScopeLevel > level; --g_ScopeLevel)
        ClearScope(g_ScopeLevel);
}

VariableCopy CopyVariable(const Variable& variable)
{
    return {variable.symbol, variable.value, variable.array};
}

Variable& RestoreVariable(int level, Symbol& symbol, const SimVar& value, const SimArray& array)
{
    Variable* existing = FindVariableInScope(level, symbol);
    Variable& variable = existing ? *existing : AddVariable(level, symbol, value.type);
    variable.value = value;
    variable.array = array;
    return variable;
}

int64_t CountScopeEntries(int level)
{
    int64_t count = 0;
    for (const Variable* variable : g_ScopeTable[level].variables)
        count += 1 + variable->array.CountExistingElements();
    return count;
}

} // namespace host
