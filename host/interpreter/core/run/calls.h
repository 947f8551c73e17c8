// Calls of the program's SUBs and FUNCTIONs. Arguments are copied into the new scope level, and those that came from
// variables are copied back when the routine ends: until then the caller's variables do not change.
#pragma once

#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/core/variables/struct_ref.h"

#include <span>

namespace host {

struct CallArgument {
    InterpValue value;
    VariableRef source;                 // empty for an expression or a constant
    bool is_whole_array = false;        // then `source` is the array, and there is no value
    std::optional<StructRef> structure; // likewise
    const std::string* text = nullptr;  // as written in the call, for the messages that name it
};

// How a parameter takes a variable that is passed to it: as a reference when the types agree, unless BYVAL copies
// it; BYREF insists on the reference.
enum class Passing : uint8_t { AsCalled, ByValue, ByReference };

struct Parameter {
    std::string name;
    Symbol* symbol; // of the scalar or the array
    bool is_array;
    std::optional<ValueType> type; // from its suffix or AS; else OPTION DEFAULT decides at each call
    std::string structure_type;
    Passing passing = Passing::AsCalled;
    bool is_scalar = false;    // neither an array nor a structure
    bool plain_scalar = false; // a scalar without BYVAL or BYREF
    // What the binding's pass for numbers compares with the argument's type: a numeric scalar's own type,
    // kTypeByDefault for a scalar that OPTION DEFAULT types at each call, and for the rest kNeverNumber, which no
    // value's type equals.
    uint8_t number_type = kNeverNumber;

    static constexpr uint8_t kNeverNumber = 3;
    static constexpr uint8_t kTypeByDefault = 4;
};

struct Signature {
    std::vector<Parameter> parameters;
    std::optional<ValueType> result_type;
    bool plain = false; // no structures, and each parameter of its own name
    size_t count = 0;   // of parameters, read at every call without dividing by a parameter's size
};

struct Routine {
    Symbol* name;
    int header; // the index of its SUB or FUNCTION record
    bool is_function;
    std::optional<Signature> signature; // read from the header at the first call
};

// What the FUNCTION that ended last returned.
inline InterpValue g_FunctionResult;

// Opens the routine's level and binds its parameters. The caller then moves to the record after the header. The
// arguments are the call's own copies: a string parameter takes its argument's text, leaving the argument another.
bool EnterSubCall(Routine& routine, std::span<CallArgument> arguments, CallKind kind, int return_line);

// Runs a FUNCTION to its end in a nested loop, which keeps the windows alive. False after an error. The arguments are
// taken as EnterSubCall takes them.
bool CallUserFunction(Routine& function, std::span<CallArgument> arguments);

// A number that a call's argument gave without running code, and the scalar variable that it read as itself, if any.
struct NumberArgument {
    ValueType type;
    union {
        int64_t integer; // of an integer
        double number;   // of a float
    };
    Variable* variable;
};

// CallUserFunction for a call whose arguments are all such numbers, bound straight from them. Where some parameter
// would not take its number so (it wants another type or a reference that cannot be noted in its record, say),
// `taken` is false and nothing has been done: the call is then to be made with the arguments' records.
bool CallUserFunctionWithNumbers(Routine& function, std::span<const NumberArgument> arguments, bool& taken);

// END SUB, END FUNCTION, EXIT SUB and EXIT FUNCTION, whichever kind the routine is.
void StmtEndSub();

// Abandons the calls above the level, with their FOR loops.
void AbandonCallsAbove(int level);

// Reads an optional AS INTEGER, AS FLOAT or AS STRING. Nothing without one, and after an error.
std::optional<ValueType> ScanAsType();

// The same without the AS, and without an error.
std::optional<ValueType> AcceptTypeWord();

} // namespace host
