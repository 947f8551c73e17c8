// Where variables live. Level 0 holds the globals and each SUB or FUNCTION call opens one more level. A name is
// looked up in the running routine's level, then in level 0, and never in the levels of its callers.
//
// A variable's key is its name in upper case with its suffix: "N%" for a scalar, "A()" for an array and "P{}" for a
// structure, whose members are variables of their own ("P.X").
#pragma once

#include "host/interpreter/core/variables/sim_array.h"

#include <array>
#include <optional>

namespace host {

inline constexpr int kMaxScopeLevel = 64;

struct Variable;

// Grows whenever the program or the board changes the meaning of names.
inline uint32_t g_ProgramVersion = 1;

// An interned key. It leads straight to the variables that bear it, so that running code hashes no names.
struct Symbol {
    std::string key;
    Variable* global = nullptr;
    Variable* innermost = nullptr; // the deepest local one; the others follow through Variable::outer
    uint32_t approved_for = 0;     // the program for which the key was last found fit for a variable
};

// Symbols live for ever.
Symbol& InternKey(std::string_view key);

// A pointer to one is good until BASIC code next runs, as it may inside any expression. Use a VariableRef or an
// ArrayRef to hold on to it for longer.
struct Variable {
    Symbol* symbol = nullptr;
    int level = 0;
    uint32_t serial = 0; // changes when the variable goes, since its record is used again
    Variable* outer = nullptr;
    bool predeclared = false; // made before the run; the program's own DIM of it succeeds once

    SimVar value;   // a scalar; of an array only the type; of a structure the TYPE's name, as a string
    SimArray array; // an array; of an array of structures only the shape
    std::optional<ArrayIndex> last_used; // the element that the program reached last, for Break On

    // Of a parameter bound on the quick way to a caller's scalar variable: that variable, which takes the parameter's
    // value when the routine ends if it still has the serial number noted.
    Variable* bound_to = nullptr;
    uint32_t bound_serial = 0;

    const std::string& Key() const { return symbol->key; }
    const ArrayShape& Shape() const { return array.Shape(); }
    bool IsArray() const { return Key().ends_with(')'); }
    bool IsStructure() const { return Key().ends_with('}'); }
};

inline constexpr std::string_view kVariableGone = "The variable no longer exists";

// A variable or array element that can be held while BASIC code runs, which may erase it.
class VariableRef {
public:
    VariableRef() = default;
    explicit VariableRef(Variable& variable) : owner_(&variable), serial_(variable.serial) {}
    VariableRef(Variable& array, ArrayIndex index)
        : owner_(&array), serial_(array.serial), is_element_(true), index_(index)
    {
    }

    // False for the empty reference that a failed scan gives.
    explicit operator bool() const { return owner_ != nullptr; }
    bool operator==(const VariableRef&) const = default;

    // The storage, or nullptr when the variable has gone.
    SimVar* TryGet() const
    {
        if (!Owner())
            return nullptr;
        if (!is_element_)
            return &owner_->value;
        return owner_->array.HasSlot(index_) ? &owner_->array.Touch(index_) : nullptr;
    }

    // The same, but its going is an error.
    SimVar* Get() const
    {
        SimVar* storage = TryGet();
        if (!storage)
            ReportGone();
        return storage;
    }

    // For reading: an element that exists is not copied out of a page that it shares.
    const SimVar* Read() const
    {
        const bool has_slot = is_element_ && Owner() && owner_->array.HasSlot(index_);
        const SimVar* element = has_slot ? owner_->array.Find(index_) : nullptr;
        return element ? element : Get();
    }

    // The variable itself, or the element's array; nullptr when it has gone.
    Variable* Owner() const { return owner_ && owner_->serial == serial_ ? owner_ : nullptr; }

    bool IsElement() const { return is_element_; }

    // Whether this is a reference to the scalar, as VariableRef(variable) would be.
    bool IsScalar(const Variable& variable) const
    {
        return owner_ == &variable && serial_ == variable.serial && !is_element_;
    }
    bool IsString() const { return Owner() && owner_->value.IsString(); }
    bool IsInteger() const { return Owner() && owner_->value.IsInteger(); }

    // "N%" or "A(3)".
    std::string Key() const;

private:
    static void ReportGone();

    Variable* owner_ = nullptr;
    uint32_t serial_ = 0;
    bool is_element_ = false;
    ArrayIndex index_;
};

// A parameter and the caller's variable, element or whole array that takes its value when the routine ends.
struct ByRefBinding {
    VariableRef parameter;
    VariableRef caller;
    bool scalars = false; // both are scalar variables, which had one type when the call bound them
};

enum class CallKind : uint8_t { Sub = 1, Function = 2, Interrupt = 3 };

// The fields after `variables` describe the call that opened the level.
struct ScopeRecord {
    std::vector<Variable*> variables;
    CallKind call_kind = CallKind::Sub;
    // What the routine's end has to do besides the usual (kCopiesRecordsBack, kKeepsStatics), tested at once.
    uint8_t end_work = 0;
    // 1 + the place in `variables` of the first parameter bound through its own record (Variable::bound_to), while
    // kCopiesRecordsBack is set. Those are all bound before any of `bindings`, and copied back first, in the order of
    // the level's variables, which is their parameters' order.
    int bound_from = 0;
    Symbol* routine = nullptr;
    int return_line = 0;
    int for_depth = 0; // FOR and NEXT see only the loops above this
    std::vector<std::string> static_names;
    std::vector<ByRefBinding> bindings;
    std::u16string rest_of_line; // what followed the call in a single-line IF

    std::string_view RoutineName() const { return routine ? std::string_view(routine->key) : std::string_view(); }
};

inline constexpr uint8_t kCopiesRecordsBack = 1;
inline constexpr uint8_t kKeepsStatics = 2; // static_names is not empty

inline std::array<ScopeRecord, kMaxScopeLevel + 1> g_ScopeTable;
inline int g_ScopeLevel = 0;

// A level's record, for a function that uses it at several places. Its address passes through an empty asm statement,
// which the compiler cannot see through, so that it is held in a register: the compiler would otherwise work it out
// again from the level and the table at each use, as it did at some six places of a routine's end and at each
// reference that a call's binding notes.
[[gnu::always_inline]] inline ScopeRecord& ScopeAt(int level)
{
    ScopeRecord* record = &g_ScopeTable[level];
    asm("" : "+r"(record));
    return *record;
}

inline Variable* FindVariable(const Symbol& symbol)
{
    Variable* local = symbol.innermost;
    return local && local->level == g_ScopeLevel ? local : symbol.global;
}

Variable* FindVariable(std::string_view key);

inline Variable* FindVariableInScope(int level, const Symbol& symbol)
{
    Variable* variable = level == 0 ? symbol.global : symbol.innermost;
    while (variable && variable->level > level)
        variable = variable->outer;
    return variable && variable->level == level ? variable : nullptr;
}

Variable* FindVariableInScope(int level, std::string_view key);

// The level of what FindVariable finds, or -1.
int FindVariableScope(std::string_view key);

// No checks are made. The level must not hold the key yet.
Variable& AddVariable(int level, Symbol& symbol, ValueType type);

void RemoveVariable(Variable& variable);
void ClearScope(int level);
// The same for a level's own record; a routine's end has it inline (ReleaseScope in level_records.h).
void ClearScope(ScopeRecord& scope);

// Abandons the calls above the level, which becomes the current one.
void CloseScopesAbove(int level);

// A variable taken out of its level, to be put back later.
struct VariableCopy {
    Symbol* symbol;
    SimVar value;
    SimArray array;
};

VariableCopy CopyVariable(const Variable& variable);

// Creates or overwrites the variable.
Variable& RestoreVariable(int level, Symbol& symbol, const SimVar& value, const SimArray& array);

inline Variable& RestoreVariable(int level, const VariableCopy& copy)
{
    return RestoreVariable(level, *copy.symbol, copy.value, copy.array);
}

// The variables of the level and the array elements that exist in it.
int64_t CountScopeEntries(int level);

} // namespace host
