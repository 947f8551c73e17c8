#include "host/interpreter/core/run/calls.h"

#include "host/interpreter/core/memory_budget.h"
#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/interrupts.h"
#include "host/interpreter/core/run/number_binding.h"
#include "host/interpreter/core/run/statement_step.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/level_records.h"
#include "host/interpreter/core/variables/statics.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

constexpr int kInputWaitMs = 20;

// ---- The header

std::optional<ValueType> ScanDeclaredType(std::string_view name)
{
    if (const std::optional<ValueType> type = ScanAsType())
        return type;
    return IsTypeSuffix(name.back()) ? std::optional(TypeFromNameSuffix(name)) : std::nullopt;
}

std::string AcceptStructureType()
{
    const size_t start = g_StatementText.position;
    if (AcceptKeyword("AS")) {
        if (std::string name = ScanName(); IsStructureType(name))
            return name;
    }
    g_StatementText.position = start;
    return {};
}

// [BYVAL | BYREF], also written BY VAL and BY REF. Only a word before a parameter's name is one of these: a parameter
// may itself be called BYVAL or BYREF.
Passing ScanPassing()
{
    const size_t start = g_StatementText.position;
    const bool two_words = AcceptKeyword("BY");
    Passing passing = Passing::AsCalled;
    if (AcceptKeyword(two_words ? "VAL" : "BYVAL"))
        passing = Passing::ByValue;
    else if (AcceptKeyword(two_words ? "REF" : "BYREF"))
        passing = Passing::ByReference;
    SkipBlanks();
    if (passing != Passing::AsCalled && IsNameStartChar(PeekChar()) && !StartsWithWord(GetRestOfStatement(), "AS"))
        return passing;
    g_StatementText.position = start;
    return Passing::AsCalled;
}

// [BYVAL | BYREF] name [()] [AS type]
Parameter ScanParameter()
{
    const Passing passing = ScanPassing();
    Parameter parameter{.name = ScanName(), .passing = passing};
    if (!Require(!parameter.name.empty(), "Parameter name expected"))
        return parameter;
    parameter.is_array = AcceptText("(");
    if (parameter.is_array && !ExpectText(")", "Expected ) after the array parameter " + parameter.name))
        return parameter;
    parameter.symbol = &InternKey(parameter.is_array ? parameter.name + "()" : parameter.name);
    parameter.structure_type = AcceptStructureType();
    if (parameter.structure_type.empty())
        parameter.type = ScanDeclaredType(parameter.name);
    parameter.is_scalar = !parameter.is_array && parameter.structure_type.empty();
    parameter.plain_scalar = parameter.is_scalar && passing == Passing::AsCalled;
    if (parameter.is_scalar && !parameter.type)
        parameter.number_type = Parameter::kTypeByDefault;
    else if (parameter.is_scalar && parameter.type != ValueType::String)
        parameter.number_type = static_cast<uint8_t>(*parameter.type);
    return parameter;
}

bool IsPlain(const std::vector<Parameter>& parameters)
{
    for (size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& parameter = parameters[i];
        if (!parameter.structure_type.empty())
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (parameters[j].symbol == parameter.symbol)
                return false;
        }
    }
    return true;
}

// SUB name [parameters | (parameters)], or FUNCTION name [(parameters)] [AS type]
[[gnu::noinline]] bool ReadSignature(Routine& routine)
{
    const ScannerGuard guard(ProgramLineAt(routine.header).text);
    ScanName();
    ScanName();

    Signature signature;
    const bool bracketed = AcceptText("(");
    if (bracketed ? PeekChar() != ')' : !routine.is_function && !AtStatementEnd()) {
        do {
            signature.parameters.push_back(ScanParameter());
        } while (!ErrorPending() && AcceptText(","));
    }
    if (bracketed)
        ReadText(")");
    if (routine.is_function)
        signature.result_type = ScanDeclaredType(routine.name->key);
    signature.plain = IsPlain(signature.parameters);
    signature.count = signature.parameters.size();
    if (!ErrorPending())
        routine.signature = std::move(signature);
    return !ErrorPending();
}

// ---- Copying in

// One parameter and what the call gives it. The refusals below take only what their messages name, so that the
// binding can stay in registers.
struct Binding {
    const Routine& routine;
    const Parameter& parameter;
    size_t index;
    const CallArgument* argument; // nullptr when the call has fewer
    int level;
};

[[gnu::noinline]] void RefuseArgument(const Routine& routine, size_t index, const std::string& reason)
{
    SetInterpreterError("Argument " + std::to_string(index + 1) + " of " + routine.name->key + reason);
}

[[gnu::noinline]] void RefuseArrayForScalar(const Routine& routine, const Parameter& parameter, size_t index)
{
    const std::string& name = parameter.name;
    RefuseArgument(routine, index, " is an array but " + name + " is not (use " + name + "())");
}

// The messages of BYVAL and BYREF name the argument as written.
[[gnu::noinline]] void RefusePassing(const CallArgument& argument, std::string_view reason)
{
    const std::string* text = argument.text;
    SetInterpreterError(std::string(reason) + (text ? *text : std::string()));
}

// Numbers of either type are of one kind, strings of another: the two numeric types differ in the lowest bit alone.
constexpr bool IsSameKind(ValueType a, ValueType b)
{
    static_assert((static_cast<unsigned>(ValueType::Float) ^ static_cast<unsigned>(ValueType::Integer)) == 1 &&
                  static_cast<unsigned>(ValueType::String) == 2);
    return (static_cast<unsigned>(a) ^ static_cast<unsigned>(b)) < 2;
}

// The parameter takes the caller's value when the routine ends.
[[gnu::always_inline]] inline void BindBack(int level, Variable& parameter, const VariableRef& caller)
{
    g_ScopeTable[level].bindings.emplace_back(VariableRef(parameter), caller, !caller.IsElement());
}

[[gnu::noinline]] void BindScalarBackSlowly(int level, Variable& parameter, Variable& caller)
{
    if (g_binds_in_records < 0)
        g_binds_in_records = KeptFactsOff() ? 0 : 1;
    ScopeRecord& scope = g_ScopeTable[level];
    if (g_binds_in_records == 1 && scope.bindings.empty())
        return NoteInRecord(scope, parameter, caller);
    BindBack(level, parameter, VariableRef(caller));
}

// BindBack for a scalar parameter and the caller's scalar variable, bound on the quick way: noted in the parameter's
// own record while the level's list of bindings is empty, so that the records' bindings come first in the order of
// the parameters, as they are copied back.
[[gnu::always_inline]] inline void BindScalarBack(ScopeRecord& scope, int level, Variable& parameter, Variable& caller)
{
    if (!scope.bindings.empty() || g_binds_in_records != 1) [[unlikely]]
        return BindScalarBackSlowly(level, parameter, caller);
    NoteInRecord(scope, parameter, caller);
}

// A variable of the parameter's own kind, number or string, becomes a reference, written back when the routine ends;
// any other argument is copied in, converted. Of a variable that is no longer there, the value that the call read
// before its later arguments ran is copied in.
void BindScalar(const Binding& binding)
{
    const Parameter& parameter = binding.parameter;
    const CallArgument* argument = binding.argument;
    if (argument && parameter.passing == Passing::ByValue && argument->is_whole_array)
        return RefusePassing(*argument, "Array as BYVAL not allowed ");
    if (argument && parameter.passing == Passing::ByReference && !argument->source)
        return RefusePassing(*argument, "Variable required for BYREF ");
    Variable* variable =
        DeclareVariable(binding.level, *parameter.symbol, parameter.type.value_or(g_InterpOptions.default_type));
    if (!variable || !argument)
        return;
    if (argument->is_whole_array)
        return RefuseArrayForScalar(binding.routine, parameter, binding.index);

    // A FUNCTION in a later argument may have erased the variable.
    const Variable* caller = argument->source.TryGet() ? argument->source.Owner() : nullptr;
    if (caller && caller->value.type != variable->value.type && parameter.passing == Passing::ByReference)
        return RefusePassing(*argument, "BYREF requires same types: ");
    AssignVariable(variable->value, argument->value);
    if (caller && IsSameKind(caller->value.type, variable->value.type) && parameter.passing != Passing::ByValue)
        BindBack(binding.level, *variable, argument->source);
}

// The parameter's first value, as AssignVariable gives it. A string argument's text is the call's own copy, which
// nothing reads once it is bound: the parameter takes it and leaves the argument's record the room of its own, so that
// neither is copied.
[[gnu::noinline]] void TakeArgumentValueSlowly(SimVar& parameter, CallArgument& argument)
{
    InterpValue& value = argument.value;
    if (!parameter.is_const && parameter.IsString() && value.IsString()) {
        if (ChargeRunMemory(value.text.size() * sizeof(char16_t)))
            parameter.text.swap(value.text);
        return;
    }
    AssignVariableSlowly(parameter, value);
}

// A number as AssignVariable takes it; a string as TakeArgumentValueSlowly does.
[[gnu::always_inline]] inline void TakeArgumentValue(SimVar& parameter, CallArgument& argument)
{
    if (argument.value.IsString()) [[unlikely]]
        return TakeArgumentValueSlowly(parameter, argument);
    AssignVariable(parameter, argument.value);
}

// The same for a parameter's record just made with the type: a number of that type is stored as it stands, without
// reading back what the record was just given.
[[gnu::always_inline]] inline void TakeArgumentValue(SimVar& parameter, ValueType type, CallArgument& argument)
{
    const InterpValue& value = argument.value;
    if (value.type != type || value.IsString()) [[unlikely]]
        return TakeArgumentValue(parameter, argument);
    if (value.IsInteger())
        parameter.integer = value.integer;
    else
        parameter.number = value.number;
}

// BindPlainScalar for a scalar parameter with BYVAL, which takes any value but a whole array, or BYREF, which takes a
// scalar variable of its own type that is still there.
[[gnu::always_inline]] inline bool BindPassedScalar(const Parameter& parameter, CallArgument* argument, int level,
                                                    ScopeRecord& scope)
{
    Symbol& symbol = *parameter.symbol;
    if (!argument || !parameter.is_scalar || argument->is_whole_array || symbol.approved_for != g_ProgramVersion)
        return false;
    const ValueType type = parameter.type.value_or(g_InterpOptions.default_type);
    Variable* caller = nullptr;
    if (parameter.passing == Passing::ByReference) {
        caller = argument->source.IsElement() ? nullptr : argument->source.Owner();
        if (!caller || caller->value.type != type)
            return false;
    }

    Variable& variable = AddLocalVariable(scope, level, symbol, type);
    TakeArgumentValue(variable.value, type, *argument);
    if (caller)
        BindScalarBack(scope, level, variable, *caller);
    return true;
}

// What BindScalar does for the common parameter: a scalar of a plain signature, new at its level, its name found fit
// for the program, given an expression or a scalar variable that is still there, or by BindPassedScalar's rules with
// BYVAL or BYREF. False, having done nothing, for any other, which BindScalar or BindArray takes with its checks and
// messages.
[[gnu::always_inline]] inline bool BindPlainScalar(const Parameter& parameter, CallArgument* argument, int level,
                                                   ScopeRecord& scope)
{
    Symbol& symbol = *parameter.symbol;
    if (!parameter.plain_scalar) [[unlikely]]
        return BindPassedScalar(parameter, argument, level, scope);
    if (!argument || argument->is_whole_array || argument->source.IsElement() ||
        symbol.approved_for != g_ProgramVersion)
        return false;
    Variable* caller = argument->source.Owner();
    if (argument->source && !caller)
        return false;

    const ValueType type = parameter.type.value_or(g_InterpOptions.default_type);
    Variable& variable = AddLocalVariable(scope, level, symbol, type);
    TakeArgumentValue(variable.value, type, *argument);
    if (caller && IsSameKind(caller->value.type, type))
        BindScalarBack(scope, level, variable, *caller);
    return true;
}

// The parameter takes the array's type and shape, whatever its own name says.
[[gnu::noinline]] void BindArray(Binding binding)
{
    if (!binding.argument || !binding.argument->is_whole_array)
        return RefuseArgument(binding.routine, binding.index,
                              " must be an array, e.g. " + binding.routine.name->key + " a()");
    const VariableRef& source = binding.argument->source;
    if (!source.Get())
        return;

    Variable& caller = *source.Owner();
    Variable& parameter = RestoreVariable(binding.level, *binding.parameter.symbol, caller.value, SimArray());
    caller.array.LendTo(parameter.array);
    g_ScopeTable[binding.level].bindings.push_back({VariableRef(parameter), source});
}

// The parameters of a fresh level, from the one given on, that BindPlainScalar or BindPassedScalar would bind without
// calling out: a number of the parameter's own type, a free record and room in the level's list, and a reference, if
// any, noted in the parameter's record. Each is bound as they bind it, in order, and the first that is not is left,
// untouched, to the full way, as are those that the call does not give. Since nothing here calls a function, the values
// of the loop stay in registers, where the full way's calls made the compiler keep them on the stack; and nothing here
// raises an error, so that none is tested for.
[[gnu::always_inline]] inline const Parameter* BindNumbersQuickly(const Parameter* parameter, const Parameter* end,
                                                                  CallArgument*& argument, CallArgument* given_end,
                                                                  int level, ScopeRecord& scope)
{
    const ValueType default_type = g_InterpOptions.default_type;
    const uint32_t version = g_ProgramVersion;
    const bool notes_in_records = g_binds_in_records == 1;
    std::vector<Variable*>& variables = scope.variables;
    for (; parameter != end && argument != given_end; ++parameter, ++argument) {
        const CallArgument& given = *argument;
        uint8_t number_type = parameter->number_type;
        if (number_type == Parameter::kTypeByDefault) [[unlikely]] // a string by default is no number
            number_type =
                default_type == ValueType::String ? Parameter::kNeverNumber : static_cast<uint8_t>(default_type);
        if (static_cast<uint8_t>(given.value.type) != number_type || given.is_whole_array ||
            parameter->symbol->approved_for != version)
            break;
        const auto type = static_cast<ValueType>(number_type);
        Variable* caller = nullptr;
        if (parameter->passing != Passing::ByValue) {
            if (given.source.IsElement())
                break;
            caller = given.source.Owner();
            if (parameter->passing == Passing::ByReference ? !caller || caller->value.type != type
                                                           : given.source && !caller)
                break;
            if (caller && !IsSameKind(caller->value.type, type))
                caller = nullptr;
            if (caller && (!notes_in_records || !scope.bindings.empty()))
                break;
        }
        if (!g_FreeRecords || variables.size() == variables.capacity())
            break;

        Symbol& symbol = *parameter->symbol;
        Variable** link = &symbol.innermost;
        while (*link && (*link)->level > level)
            [[unlikely]] link = &(*link)->outer;
        Variable& variable = TakeFreeRecord(variables, *link, level, symbol, type);
        if (type == ValueType::Integer)
            variable.value.integer = given.value.integer;
        else
            variable.value.number = given.value.number;
        if (caller)
            NoteInRecord(scope, variable, *caller);
    }
    return parameter;
}

[[gnu::always_inline]] inline void BindParameters(const Routine& routine, std::span<CallArgument> arguments, int level,
                                                  ScopeRecord& scope)
{
    const std::vector<Parameter>& parameters = routine.signature->parameters;
    if (!parameters.empty() && !ErrorPending()) {
        // Each parameter of a plain signature is then new at the level.
        const bool fresh = routine.signature->plain && scope.variables.empty();
        // Walked by their places, so that neither list has its length divided by the size of its items.
        const Parameter* const first = parameters.data();
        const Parameter* const end = first + parameters.size();
        CallArgument* argument = arguments.data();
        CallArgument* const given_end = argument + arguments.size();
        // The quick pass takes what it can up to each parameter that needs the full way, and again after it. Most
        // calls end with the first pass: every parameter a number that it binds, and no argument more.
        const Parameter* parameter = first;
        if (fresh) {
            parameter = BindNumbersQuickly(first, end, argument, given_end, level, scope);
            if (parameter == end && argument == given_end) [[likely]]
                return;
        }
        while (parameter != end) {
            CallArgument* given = argument != given_end ? argument++ : nullptr;
            if (!fresh || !BindPlainScalar(*parameter, given, level, scope)) {
                const Binding binding{routine, *parameter, static_cast<size_t>(parameter - first), given, level};
                if (!parameter->structure_type.empty())
                    BindStructArgument(level, *parameter, binding.argument, routine.name->key, binding.index);
                else if (parameter->is_array)
                    BindArray(binding);
                else
                    BindScalar(binding);
            }
            if (++parameter == end || ErrorPending())
                break;
            if (fresh)
                parameter = BindNumbersQuickly(parameter, end, argument, given_end, level, scope);
        }
    }
    if (arguments.size() > routine.signature->count)
        SetInterpreterError("Too many arguments for " + routine.name->key);
}

// ---- Copying out

void CopyBack(const ByRefBinding& binding)
{
    const Variable* parameter = binding.parameter.Owner();
    Variable* caller = binding.caller.Owner();
    if (!parameter || !caller || parameter->value.IsString() != caller->value.IsString())
        return;
    const SimVar& from_scalar = parameter->value;
    SimVar& to_scalar = caller->value;
    if (binding.scalars && from_scalar.type == to_scalar.type && !from_scalar.IsString()) [[likely]] {
        if (to_scalar.is_const)
            return;
        if (from_scalar.IsInteger())
            to_scalar.integer = from_scalar.integer;
        else
            to_scalar.number = from_scalar.number;
        return;
    }
    if (!binding.parameter.IsElement() && parameter->Shape().dims != 0)
        return caller->array.MergeFrom(parameter->array);

    const SimVar* from = binding.parameter.TryGet();
    SimVar* to = binding.caller.TryGet();
    if (!from || !to || to->is_const)
        return;
    if (from->IsString())
        to->text = from->text;
    else if (from->IsInteger())
        to->SetInteger(from->integer);
    else
        to->SetNumber(from->number);
}

// A string parameter's text goes to the caller's string variable as CopyBack would copy it. But the parameter's record
// is released with its level as soon as the references are copied back, and nothing reads its text before that, so
// the two texts change places, and the caller's old room goes with the record, which keeps it for its next variable
// or gives it back. Any other pair is copied.
[[gnu::noinline]] void CopyTextBack(Variable& parameter, Variable& caller)
{
    SimVar& from = parameter.value;
    SimVar& to = caller.value;
    if (from.IsString() && to.IsString()) {
        if (!to.is_const)
            to.text.swap(from.text);
        return;
    }
    CopyBack({VariableRef(parameter), VariableRef(caller), true});
}

// The binding that a record of the level holds, if any, copied as CopyBack copies it, and forgotten.
[[gnu::always_inline]] inline void CopyRecordBack(Variable& parameter)
{
    Variable* caller = parameter.bound_to;
    if (!caller)
        return;
    parameter.bound_to = nullptr;
    if (caller->serial != parameter.bound_serial)
        return;
    const SimVar& from = parameter.value;
    SimVar& to = caller->value;
    if (from.type != to.type || from.IsString()) [[unlikely]]
        CopyTextBack(parameter, *caller);
    else if (!to.is_const && from.IsInteger())
        to.integer = from.integer;
    else if (!to.is_const)
        to.number = from.number;
}

// The bindings that the level's records hold, in the order of the records.
[[gnu::always_inline]] inline void CopyRecordsBack(ScopeRecord& scope)
{
    const auto end = scope.variables.end();
    for (auto place = scope.variables.begin() + (scope.bound_from - 1); place != end; ++place)
        CopyRecordBack(**place);
    scope.end_work &= ~kCopiesRecordsBack;
}

// ---- A FUNCTION's nested loop

// PAUSE and INPUT leave the waiting to the main loop, which cannot have its turn from here.
[[gnu::noinline]] bool WaitUntilRunning(std::string_view function)
{
    while (g_RunState != RunState::Running) {
        if (!PauseInsideFunctionIfDue(function) ||
            !WaitInsideStatement(g_RunState == RunState::Sleeping ? 1 : kInputWaitMs))
            return false;
        if (g_RunState == RunState::Sleeping && (!g_DebugPaused || g_AtCommandPrompt) &&
            platform::ElapsedMilliseconds() >= g_PauseWake)
            g_RunState = RunState::Running;
    }
    return true;
}

// Whether the record to run is the FUNCTION's END FUNCTION (its header's other end, where the step is to run it) at
// the FUNCTION's own level, with nothing else due that the step would see to: no debugger, no rest of a single-line IF,
// no error, wait or statement of ON ERROR SKIP's to count. The record is then noted as the step notes it, and left to
// the call, which ends the level as StmtEndSub would. Any other END SUB or END FUNCTION there would end it the same.
[[gnu::always_inline]] inline bool ReachesOwnEnd(int level, int end)
{
    const int index = g_CurrentLineIndex;
    if (index != end) [[likely]]
        return false;
    const ProgramLine& line = g_ProgramLines[index];
    const Statement* statement = line.statement;
    if (!statement || !statement->EndsRoutine() || g_ScopeLevel != level || !IsStepQuiet<false>() ||
        g_Flow.pending_rest.index == index)
        return false;
    NoteRecordBegun(line, index, false);
    g_Flow.branch_test_jumped = false; // as the step leaves it
    return true;
}

// True where the body reached its own end by ReachesOwnEnd; false where its level was left otherwise, or the run
// stopped. Inline in both ways of a FUNCTION's call.
[[gnu::always_inline]] inline bool RunFunctionBody(const Routine& function)
{
    const int level = g_ScopeLevel;
    const std::string& name = function.name->key;
    const int end = g_ProgramLines[function.header].link;
    g_CurrentLineIndex = function.header + 1;
    while (true) {
        if (--g_StatementsUntilClockRead <= 0 && !ServiceEventsIfDue())
            return false;
        if (!IsInProgram(g_CurrentLineIndex)) {
            SetInterpreterError("FUNCTION " + name + " has no END FUNCTION");
            return false;
        }
        const bool debugging = IsDebuggerActive();
        if (debugging) [[unlikely]] {
            if (!PauseInsideFunctionIfDue(name))
                return false;
        } else if (ReachesOwnEnd(level, end)) {
            return true;
        }

        ExecuteCurrentLineInline(debugging);
        if (!IsStepQuiet<false>()) [[unlikely]] {
            if (!IsRunActive() && !CheckRunGoesOn())
                return false;
            ApplyOnErrorModeIfNeeded();
            if (ErrorPending() || g_ScopeLevel < level)
                return false;
            g_CurrentLineIndex = g_NextLineIndex;
            if (g_RunState != RunState::Running && !WaitUntilRunning(name))
                return false;
            continue;
        }
        if (g_ScopeLevel < level)
            return false;
        g_CurrentLineIndex = g_NextLineIndex;
    }
}

// The calling statement's place, which the FUNCTION's own statements overwrite.
class SuspendedStatement {
public:
    [[gnu::always_inline]] SuspendedStatement() { ++g_FunctionDepth; }

    [[gnu::always_inline]] ~SuspendedStatement()
    {
        --g_FunctionDepth;
        g_CurrentLineIndex = current_;
        g_NextLineIndex = next_;
        g_Flow.inline_mode = inline_mode_;
        g_Flow.arrived_from_branch_test = arrived_from_branch_test_;
        g_Flow.jumped = jumped_;
    }

private:
    int current_ = g_CurrentLineIndex;
    int next_ = g_NextLineIndex;
    bool inline_mode_ = std::exchange(g_Flow.inline_mode, false);
    bool arrived_from_branch_test_ = g_Flow.arrived_from_branch_test;
    bool jumped_ = g_Flow.jumped;
};

// EnterSubCall, inline in a FUNCTION's call, which then keeps its registers across the binding.
[[gnu::always_inline]] inline bool OpenLevel(Routine& routine, std::span<CallArgument> arguments, CallKind kind,
                                             int return_line)
{
    if (!Require(g_ScopeLevel < kMaxScopeLevel, "Too many nested SUB / FUNCTION calls") ||
        (!routine.signature && !ReadSignature(routine)))
        return false;

    const int level = g_ScopeLevel + 1;
    ScopeRecord& scope = ScopeAt(level);
    try {
        BindParameters(routine, arguments, level, scope);
        if (kind == CallKind::Function)
            AddLocalVariable(scope, level, *routine.name,
                             routine.signature->result_type.value_or(g_InterpOptions.default_type));
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    }
    if (ErrorPending()) {
        ClearScope(scope);
        return false;
    }

    EnterBoundLevel(scope, level, routine, kind, return_line);
    return true;
}

// A routine's end, after its values are handed back: the caller's place, its FOR loops and its level.
[[gnu::always_inline]] inline void LeaveLevel(ScopeRecord& scope, int level)
{
    JumpTo(scope.return_line);
    if (!scope.rest_of_line.empty() && scope.return_line > 1) {
        g_Flow.pending_rest = {scope.return_line - 1, std::move(scope.rest_of_line)};
        JumpTo(g_Flow.pending_rest.index);
    }
    TruncateForStack(scope.for_depth);
    g_ScopeLevel = level - 1;
}

// A FUNCTION's result, as END FUNCTION hands it to the expression that called: 0 where it was never assigned.
[[gnu::always_inline]] inline void LoadFunctionResult(const ScopeRecord& scope, int level)
{
    if (const Variable* result = FindVariableInScope(level, *scope.routine))
        LoadVariableValue(result->value, g_FunctionResult);
    else
        SetValueFloat(g_FunctionResult, 0);
}

// The end of a routine's level: the references copied back in their order and the STATIC values kept, the level left
// by `leave`, and its records released. Where the records hold every binding of the level and no STATIC is kept, each
// record's is copied back as the record is released, in one pass over them: the order of the copies is the records'
// as before, and a record released reads no caller's variable, which all lie in the levels below.
template <typename Leave>
[[gnu::always_inline]] inline void ReleaseRoutineLevel(ScopeRecord& scope, int level, Leave leave)
{
    const uint8_t work = scope.end_work;
    if (work == kCopiesRecordsBack && scope.bindings.empty()) {
        leave();
        scope.end_work = 0;
        ReleaseScope(scope, [](Variable& record) { CopyRecordBack(record); });
    } else {
        if (work & kCopiesRecordsBack)
            CopyRecordsBack(scope);
        for (const ByRefBinding& binding : scope.bindings)
            CopyBack(binding);
        if (work & kKeepsStatics) {
            SaveStaticVariables(level);
            HandStaticVariablesBack(level);
        }
        leave();
        ReleaseScope(scope);
    }
}

// StmtEndSub for the FUNCTION's own level, which its loop has reached the end of (ReachesOwnEnd). The calling
// statement's place is given back as the loop is left, so that the level's end need not jump there: a FUNCTION's call
// has no place to return to, and no rest of a line.
[[gnu::always_inline]] inline void EndOwnLevel(ScopeRecord& scope, int level)
{
    LoadFunctionResult(scope, level);
    ReleaseRoutineLevel(scope, level, [&] [[gnu::always_inline]] () {
        TruncateForStack(scope.for_depth);
        g_ScopeLevel = level - 1;
    });
}

// A FUNCTION's body run at the level just opened above the caller's, and its end.
[[gnu::always_inline]] inline bool RunOpenedFunction(Routine& function, int caller_level)
{
    {
        const SuspendedStatement caller;
        if (RunFunctionBody(function))
            EndOwnLevel(ScopeAt(caller_level + 1), caller_level + 1);
    }
    // After an error that ends the run the levels stay, so that the Variables pane can show them.
    if (ErrorPending() && g_OnErrorState.SwallowsErrors() && IsRunActive() && !g_QuitFromNestedLoop)
        AbandonCallsAbove(caller_level);
    return !ErrorPending();
}

} // namespace

bool EnterSubCall(Routine& routine, std::span<CallArgument> arguments, CallKind kind, int return_line)
{
    return OpenLevel(routine, arguments, kind, return_line);
}

bool CallUserFunction(Routine& function, std::span<CallArgument> arguments)
{
    // Neither the declarations made ahead of a run nor a watch may run the program's statements.
    const bool may_run = g_RunState == RunState::Running && IsStatementExecuting();
    const int caller_level = g_ScopeLevel;
    if (!Require(may_run, "A FUNCTION can only be called by a running program") || !CheckStackRoom() ||
        !OpenLevel(function, arguments, CallKind::Function, -1))
        return false;
    return RunOpenedFunction(function, caller_level);
}

bool CallUserFunctionWithNumbers(Routine& function, std::span<const NumberArgument> arguments, bool& taken)
{
    // What CallUserFunction would refuse is left to it.
    const int caller_level = g_ScopeLevel;
    taken = false;
    const Signature* signature;
    ScopeRecord* const scope = g_RunState == RunState::Running && IsStatementExecuting()
                                   ? LevelForNumbers(function, arguments.size(), signature)
                                   : nullptr;
    if (!scope)
        return false;

    taken = true;
    if (!CheckStackRoom())
        return false;
    const int level = caller_level + 1;
    if (!BindLevelFromNumbers(function, *signature, arguments, CallKind::Function, level, *scope, taken))
        return false;
    EnterBoundLevel(*scope, level, function, CallKind::Function, -1);
    return RunOpenedFunction(function, caller_level);
}

void StmtEndSub()
{
    // The main program's level has no routine.
    const int level = g_ScopeLevel;
    ScopeRecord& scope = ScopeAt(level);
    if (!Require(scope.routine != nullptr, "END SUB / END FUNCTION without a call"))
        return;
    if (scope.call_kind == CallKind::Function)
        LoadFunctionResult(scope, level);
    ReleaseRoutineLevel(scope, level, [&] [[gnu::always_inline]] () { LeaveLevel(scope, level); });
    if (scope.call_kind == CallKind::Interrupt)
        RestoreInterruptReturnState();
}

void AbandonCallsAbove(int level)
{
    if (g_ScopeLevel > level)
        TruncateForStack(g_ScopeTable[level + 1].for_depth);
    CloseScopesAbove(level);
}

std::optional<ValueType> ScanAsType()
{
    if (ErrorPending() || !AcceptKeyword("AS"))
        return std::nullopt;
    const std::optional<ValueType> type = AcceptTypeWord();
    RaiseUnless(type.has_value(), "Expected INTEGER, FLOAT or STRING");
    return type;
}

std::optional<ValueType> AcceptTypeWord()
{
    static constexpr struct {
        std::string_view name;
        ValueType type;
    } kTypes[] = {{"INTEGER", ValueType::Integer}, {"FLOAT", ValueType::Float}, {"STRING", ValueType::String}};
    const auto* word = AcceptRow(kTypes);
    return word ? std::optional(word->type) : std::nullopt;
}

} // namespace host
