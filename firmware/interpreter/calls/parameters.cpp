/*
 * Turns a call's arguments into the routine's parameters in two phases. Reading fills one record
 * per argument, with either a variable to refer to or a value, and the source text that error
 * messages quote. The records come from program text, from what a QuickCall had already read, or
 * from words worked out by compiled code. Binding then declares a parameter, and its shape, type
 * and passing mode decide whether it shares the caller's storage or takes a value. An absent
 * variable in a record is what tells binding to use the value.
 */
#include "firmware/interpreter/calls/parameters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/argument_places.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/declarations.h"

namespace fw {
namespace {

using Argument = CallArguments::Argument;
using Passing = LocalDeclaration::Passing;

// Clears the variable, so that binding takes the value, and moves a string's characters into the
// record's own buffer.
void HoldValue(Argument& argument, Value value)
{
    argument.variable = {};
    argument.value = value;
    if (value.IsString())
        argument.value.s = StoreString(argument.string, StringView(value.s));
}

// Returns the position behind the argument.
Text ReadArgument(Text start, Passing passing, Argument& argument)
{
    Text p = start;
    // A level whose generation never comes back, as every depth of a recursion, neither finds nor keeps one.
    const bool kept_here = KeptAtThisLevel();
    Variable known = kept_here ? KnownArgument(start) : Variable{};
    // A known variable needs no place, so `place` is null then. The kind falls back to
    // kLoneVariable, whose branch tests `known` before it touches `place`.
    const ArgumentPlace* const place = known ? nullptr : &ArgumentPlaceAt(start);
    const ArgumentPlace::Kind kind = place ? place->kind : ArgumentPlace::Kind::kLoneVariable;
    if (kind == ArgumentPlace::Kind::kNumber) {
        p = start + place->end;
        HoldValue(argument, place->number);
    } else if (kind == ArgumentPlace::Kind::kLiteral && !OptionEscape) {
        // Copied straight from the program, without a temporary block of its own.
        p = start + place->end;
        argument.variable = {};
        argument.value = Value::String(StoreString(argument.string, LiteralCharacters(*place, start)));
    } else if (kind == ArgumentPlace::Kind::kNameAndNumber && passing != Passing::ByReference) {
        // A result of type 0 means the short way could not work the value out. `p` then still
        // stands at the start, and evaluate reads the whole argument and moves it.
        const Value value = NameAndNumber(*place, start);
        if (value.type != 0)
            p = start + place->end;
        HoldValue(argument, value.type != 0 ? value : evaluate(p));
    } else if (kind == ArgumentPlace::Kind::kLoneVariable) {
        if (!known && (known = LoneScalar(*place, start)) && kept_here)
            KeepKnownArgument(start, known);
        if (!known)
            known = KnownWholeArray(start);
        const Variable& variable = argument.variable = known ? known : FindVariable(start, kWholeArray);
        p = SkipSpaces(variable.end);
        if (passing == Passing::ByValue && variable.whole_array)
            error("Array as BYVAL not allowed $", TextView(start, variable.end));
        // HoldValue clears argument.variable, to which `variable` refers, but Get has run by then.
        // A constant loses its variable here as well, so passing one BYREF ends in the error
        // below.
        if (passing == Passing::ByValue || variable.slot->IsConstant())
            HoldValue(argument, variable.Get());
    } else {
        // For the middle argument of `1,,3`, `p` stands at a comma: the value keeps type 0, `p`
        // does not move and the text is empty.
        HoldValue(argument, EndsArgument(p) ? Value{} : evaluate(p));
    }
    argument.text = TextView(start, p);
    if (passing == Passing::ByReference && !argument.variable)
        error("Variable required for BYREF $", argument.text);
    return p;
}

// For a structure, `size` is matched against the declared structure type; it is not a count of
// elements here.
void RequireSameStructType(const LocalDeclaration& declaration, const Argument& argument)
{
    if (argument.variable.size != declaration.struct_type)
        error("Structure type mismatch: $", argument.text);
}

void BindArray(VarSlot& parameter, const LocalDeclaration& declaration, const Argument& argument)
{
    const Variable& array = argument.variable;
    // Empty text marks an argument left out, and also one from compiled code, which carries no
    // text to quote.
    if (argument.text.empty())
        error("Incompatible type: ");
    // The test for an absent variable comes first because the others go through its slot.
    if (!array || !array.slot->IsArray() || array.is_member)
        error("Expected an array");
    if (array.type != parameter.ValueType())
        error("Incompatible type: $", argument.text);
    if (array.type == kTypeStruct)
        RequireSameStructType(declaration, argument);
    ShareStorage(parameter, array.slot->Data(), *array.slot);
}

void BindReference(VarSlot& parameter, const Variable& variable)
{
    // A string or structure parameter gives up its own storage before value.p is overwritten with
    // the caller's address.
    if (!variable.IsNumber())
        parameter.ReleaseStorage();
    parameter.type |= kTypeReference;
    parameter.value.p = static_cast<uint8_t*>(variable.data);
    parameter.size = variable.size;
}

void BindStructure(VarSlot& parameter, const LocalDeclaration& declaration, const Argument& argument)
{
    const Variable& structure = argument.variable;
    if (!structure || structure.type != kTypeStruct)
        error("Expected a structure variable: $", argument.text);
    RequireSameStructType(declaration, argument);
    // A whole array of structures is shared with its slot's layout; a single structure, or one
    // that is a member, is referred to by address.
    if (structure.whole_array && !structure.is_member)
        ShareStorage(parameter, structure.data, *structure.slot);
    else
        BindReference(parameter, structure);
}

// A variable of the parameter's own type is passed by reference even without BYREF. BYVAL
// arguments arrive without a variable and so take the value path. An integer variable given to a
// float parameter is passed as a value, unless BYREF asks for a reference, which is an error.
void BindScalar(const Variable& parameter, Passing passing, const Argument& argument)
{
    const Variable& variable = argument.variable;
    if (variable && variable.type == parameter.type)
        return BindReference(*parameter.slot, variable);
    if (passing == Passing::ByReference && variable)
        error("BYREF requires same types: $", argument.text);

    const Value value = variable ? variable.Get() : argument.value;
    // An argument left out leaves the parameter as its declaration made it.
    if (value.type == kTypeAny)
        return;
    if (parameter.IsString() ? !value.IsString() : !value.IsNumber())
        error("Incompatible type: $", argument.text);
    parameter.Set(value);
}

void BindParameter(const RoutineLayout& layout, const LocalDeclaration& declaration, const Argument& argument)
{
    const Variable parameter = DeclareLocal(layout, declaration, kWholeArray);
    VarSlot& slot = *parameter.slot;
    // Only a parameter declared without bounds can take an array; one with bounds is refused by
    // the next test.
    if (slot.dims[0] == kBoundUnsized)
        BindArray(slot, declaration, argument);
    else if (slot.IsArray())
        error("Argument list");
    else if (parameter.type == kTypeStruct)
        BindStructure(slot, declaration, argument);
    else
        BindScalar(parameter, declaration.passing, argument);
}

} // namespace

// Continues from count_, which is not 0 when a QuickCall has read the first arguments. With two or
// more parameters, `(1,,3)` gets past the second place, while `(,2)` and `(1,)` are refused.
void CallArguments::ReadFrom(Text& p, bool bracketed, bool more, int earlier_temporaries, uint32_t retired)
{
    const RoutineLayout& layout = layout_;
    for (; more; ++count_) {
        // Only arguments between two others can be left out.
        if (count_ == layout.parameter_count || (EndsArgument(p) && (count_ == 0 || *p != ',')))
            error("Argument list");
        p = ReadArgument(p, layout.parameters[count_].passing, arguments_[count_]);
        more = *p == ',';
        if (more)
            p = SkipSpaces(p + 1);
    }
    // Refuses both an opening bracket that is never closed and a closing one that was never
    // opened.
    if (bracketed != (*p == ')'))
        SyntaxError();
    p += bracketed;
    // A FUNCTION in a later argument may have erased the variable of an earlier one, which gives storage up.
    if (g_RetiredStorage != retired) [[unlikely]] {
        for (int i = 0; i < count_; ++i)
            arguments_[i].variable.RequireStillHeld();
    }

    // Their strings have been copied, and a deep recursion would otherwise use up the list of temporary blocks.
    while (g_StrTmpIndex > earlier_temporaries)
        ClearSpecificTempMemory(g_StrTmp[g_StrTmpIndex - 1]);
}

CallArguments::CallArguments(const RoutineLayout& layout, Text& p) : layout_(layout)
{
    // Both counts are taken before any argument is evaluated, since ReadFrom compares against them
    // to find what the arguments themselves left behind or retired.
    const int earlier_temporaries = g_StrTmpIndex;
    const uint32_t retired = g_RetiredStorage;
    const bool bracketed = *p == '(';
    p = SkipSpaces(p + bracketed);
    ReadFrom(p, bracketed, *p != ')' && !AtStatementEnd(p), earlier_temporaries, retired);
}

CallArguments::CallArguments(const RoutineLayout& layout, const QuickCall& read, Text& p) : layout_(layout)
{
    TakeRead(read);
    if (!read.rest_)
        return; // the strings that the values hold stay until the statement ends
    // `p` still stands at the list's start here, so the bracket must be looked for before `p`
    // jumps to the unread rest.
    const bool bracketed = *p == '(';
    p = read.rest_;
    ReadFrom(p, bracketed, true, read.temporaries_, read.retired_);
}

void CallArguments::TakeRead(const QuickCall& read)
{
    for (count_ = 0; count_ < read.given_; ++count_) {
        Argument& argument = arguments_[count_];
        // Each mask has one bit per argument: the third, at count_ 2, is tested with 4.
        if (read.referred_ & (1 << count_)) {
            argument.variable = read.ReferredVariable(count_);
            argument.value = {};
        } else if (read.literals_ & (1 << count_)) {
            // The value kept for a literal has no measured length, so its characters are taken
            // from its place in the program.
            const Text start = read.starts_[count_];
            const std::string_view characters = LiteralCharacters(ArgumentPlaceAt(start), start);
            argument.variable = {};
            argument.value = Value::String(StoreString(argument.string, characters));
        } else {
            HoldValue(argument, read.values_[count_]);
        }
        const Text start = read.starts_[count_];
        Text end = read.ends_[count_];
        if (!end) {
            const ArgumentPlace& place = ArgumentPlaceAt(start);
            end = place.kind == ArgumentPlace::Kind::kLoneVariable ? SkipSpaces(start + place.reference_end)
                                                                   : start + place.end;
        }
        argument.text = TextView(start, end);
    }
}


// Each argument has one 64-bit word, but `arrays` advances only for elements. With floats 1,
// references 2 and elements 4, the first word holds a double's bits, the second a slot's address,
// and the third an element's address whose slot is arrays[0].
CallArguments::CallArguments(const RoutineLayout& layout, const CompiledArguments& given) : layout_(layout)
{
    if (given.count > layout.parameter_count)
        error("Argument list");
    const auto* words = static_cast<const uint8_t*>(given.words);
    VarSlot* const* array = given.arrays;
    for (; count_ < given.count; ++count_, words += sizeof(uint64_t)) {
        Argument& argument = arguments_[count_];
        const uint16_t bit = 1 << count_;
        uint64_t word;
        std::memcpy(&word, words, sizeof word);
        argument.text = {};
        if (!((given.references | given.elements) & bit)) {
            argument.variable = {};
            argument.value = given.floats & bit ? Value::Float(std::bit_cast<double>(word))
                                                : Value::Integer(static_cast<int64_t>(word));
            continue;
        }
        const bool element = given.elements & bit;
        VarSlot& slot = *(element ? *array++ : reinterpret_cast<VarSlot*>(word));
        argument.variable = {.data = element ? reinterpret_cast<void*>(word) : slot.Data(),
                             .slot = &slot,
                             .type = static_cast<uint8_t>(slot.ValueType()),
                             .size = slot.size};
        argument.value = {};
    }
}


// A parameter beyond the arguments given gets an empty record: a scalar stays as declared, while
// an array or structure parameter raises an error.
void CallArguments::BindOne(int index) const
{
    static constexpr Argument kAbsent{};
    BindParameter(layout_, layout_.parameters[index], index < count_ ? arguments_[index] : kAbsent);
}

Variable DeclareByName(const RoutineLayout& layout, const LocalDeclaration& declaration, int mode,
                       std::string_view bounds)
{
    // The routine's line is current during the lookup, so that an error there is raised against
    // the definition and not the call.
    const Text caller = std::exchange(CurrentLinePtr, layout.line);
    uint8_t name[kLineBufferSize];
    // The definition's name and the bounds are joined into one terminated text for FindVariable:
    // `a` with `(5)` becomes `a(5)`.
    uint8_t* end = std::copy_n(layout.definition + declaration.offset, declaration.length, name);
    *std::ranges::copy(bounds, end).out = 0;
    const Variable local = FindVariable(name, declaration.type | kDeclare | kDeclareLocal | mode);
    CurrentLinePtr = caller;
    return local;
}

} // namespace fw
