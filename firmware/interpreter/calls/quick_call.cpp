// The quick way of a call whose arguments are numbers and scalar variables, its parts that a call takes out of its own
// frame (the common ones are in quick_call.h): the list worked out for its place and kept, two names and an operator,
// string arguments, and arguments that the evaluator works out.
#include <array>
#include <bit>
#include <cstring>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/argument_places.h"
#include "firmware/interpreter/calls/parameters.h"
#include "firmware/interpreter/calls/quick_call.h"
#include "firmware/interpreter/calls/ready_frame.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"

namespace fw {

using Passing = LocalDeclaration::Passing;

namespace quick_read {

constinit PositionCache<QuickList, 32, 2> quick_lists;

} // namespace quick_read

namespace {

// The named forms of arguments that are short expressions of numeric scalars, numbers and operators (`i% * 7 + 100`,
// `(a% + b%) MOD 7`), kept by the argument's place; one of no steps where the argument is none such. Of two ways: a
// form that another's place pushes out is read by the evaluator and its call's list worked out again, so that two
// arguments of a recursion's line whose entries coincide would otherwise send each other's calls the full way.
constinit PositionCache<kept_expressions::NamedForm, kLargerChip ? 32 : 16, 2> argument_forms;

// Notes the named form of the argument at `start`, which the evaluator has just read to `end`, from the kept form that
// it left there. Where it left none yet, nothing is noted, and the next call from here looks again. Where it is one,
// the call's list at `list` is worked out again, to read it without the evaluator where nothing else in it runs code.
[[gnu::noinline]] void NoteArgumentForm(const RoutineLayout& layout, Text list, Text start, Text end);

// Whether the argument from `start` to `end` has a named form kept, which reads it without running code.
bool IsFormed(Text start, Text end)
{
    const kept_expressions::NamedForm* const form = argument_forms.Find(start);
    return form && form->count != 0 && start + form->end == end;
}

// An argument for the evaluator that is no call alone, read by its named form where its place keeps one, as the
// evaluator would read it: its operands in order, through their bindings, and its operators applied by the
// evaluator's functions, with `end` set behind it. Else, or where a name is not what the form found it to be, the
// evaluator reads it from its start, as the form has run nothing.
[[gnu::noinline]] Value FormedArgument(const RoutineLayout& layout, Text list, Text start, Text& end)
{
    kept_expressions::NamedForm* const form = argument_forms.Find(start);
    if (form && form->count != 0) {
        const Value value = kept_expressions::RunNamedForm(start, *form);
        if (value.type != 0) [[likely]] {
            end = start + form->end;
            return value;
        }
    }
    end = start;
    const Value value = evaluate(end);
    if (!form) [[unlikely]]
        NoteArgumentForm(layout, list, start, end);
    return value;
}

} // namespace

using namespace quick_read;

namespace {

// What a list that keeps no frame points to: its serial is never a list's.
constexpr ReadyFrame kNoFrame{.serial = 1};

// Works out the list at `p` as CallArguments would read it. An argument for the evaluator may run code, so that once
// one has been evaluated the call cannot be handed back: it is taken where its parameter is not BYREF, and only such
// arguments and numbers may follow it, which nothing refuses before the parameters are made.
QuickList ReadQuickList(const RoutineLayout& layout, Text p)
{
    QuickList list{
        .layout = nullptr,
        .bindings = SymBindGenG,
        .place_notes = 0,
        .frame = &kNoFrame,
        .serial = 0,
        .places_frame = 0,
        .lean_serial = 0,
        .lean = {},
        .worked_out = 0,
        .strings = 0,
        .lean_calls = false,
        .calls_numbers = false};
    bool evaluates = false; // an argument is an expression for the evaluator, which may run code
    bool names = false;     // two names and an operator
    bool referred = false;  // a variable that may be passed by reference follows an argument for the evaluator
    bool strings = false;   // a string parameter is given its argument
    bool elements = false;  // an element given to a string parameter, which no argument for the evaluator may follow
    Text q = p;
    const bool bracketed = *q == '(';
    q = SkipSpaces(q + bracketed);
    int count = 0;
    for (bool more = *q != ')' && !AtStatementEnd(q); more; ++count) {
        if (count == layout.parameter_count || count == kQuickArguments || EndsArgument(q) || q - p > UINT8_MAX)
            return list;
        const ArgumentPlace& place = ArgumentPlaceAt(q);
        QuickArgument& argument = list.arguments[count];
        argument = {.kind = place.kind,
                    .start = static_cast<uint8_t>(q - p),
                    .token = place.token,
                    .suffix = place.reference_suffix,
                    .canon = -1,
                    .number_type = static_cast<uint8_t>(place.number.type),
                    .number_bits = place.number.i};
        const Passing passing = layout.parameters[count].passing;
        const bool by_reference = passing == Passing::ByReference;
        if (layout.parameters[count].IsString()) {
            // A literal, or a string scalar found through the binding cache, as Read finds it, once the code before
            // it has run. Nothing that runs code may follow such a variable: it could erase it, or change what a copy
            // of it is to hold. In a list that runs no code, an element too, as KnownElement finds it. Anything else
            // is for the full way to read, or to report.
            strings = true;
            if (place.kind == ArgumentPlace::Kind::kLiteral && !by_reference) {
                argument.number_bits = place.reference_end - 1;
                q += place.end;
            } else if (place.kind == ArgumentPlace::Kind::kLoneVariable && place.reference_end == 0 &&
                       IsSymbolReference(*q) && !evaluates) {
                elements = true;
                const Text end = skipexpression(q);
                if (!EndsArgument(end))
                    return list;
                q = end;
            } else if ((place.kind == ArgumentPlace::Kind::kOther || place.kind == ArgumentPlace::Kind::kNameAndName) &&
                       !by_reference) {
                // An expression, whose value the call copies once the frame is pushed: no code may run behind it,
                // which could change a variable that the value is.
                if (referred || elements)
                    return list;
                evaluates = true;
                referred = true;
                argument.kind = ArgumentPlace::Kind::kOther;
                q = skipexpression(q);
            } else if (place.kind == ArgumentPlace::Kind::kLoneVariable && place.reference_end != 0) {
                const SymbolBinding* const binding = BindingAt(q);
                if (!binding || (evaluates && g_KeptFactsOff))
                    return list;
                referred = referred || evaluates;
                argument.canon = static_cast<int16_t>(binding - SymBindings);
                q = SkipSpaces(q + place.reference_end);
            } else {
                return list;
            }
            more = *q == ',';
            if (more)
                q = SkipSpaces(q + 1);
            continue;
        }
        // Two names and an operator are worked out as the evaluator would, or by it where they are not both known.
        const bool evaluated = place.kind == ArgumentPlace::Kind::kOther ||
                               place.kind == ArgumentPlace::Kind::kNameAndName;
        // Behind an argument that runs code, a lone name, or a name and a number, is found once that code has run, as
        // the full way finds it, and the rest handed to the full way where it cannot be found so. Nothing that runs
        // code may follow a variable that may be passed by reference, which it could erase.
        const bool found_after = (place.kind == ArgumentPlace::Kind::kLoneVariable ||
                                  (place.kind == ArgumentPlace::Kind::kNameAndNumber && !by_reference)) &&
                                 place.reference_end != 0 && !g_KeptFactsOff;
        if (evaluates && !(found_after || (!by_reference && (evaluated || place.kind == ArgumentPlace::Kind::kNumber))))
            return list;
        if ((referred || elements) && evaluated)
            return list;
        if (evaluates && place.kind == ArgumentPlace::Kind::kLoneVariable && passing != Passing::ByValue)
            referred = true;
        if (place.kind == ArgumentPlace::Kind::kNumber) {
            q += place.end;
        } else if (place.kind == ArgumentPlace::Kind::kOther) {
            if (by_reference)
                return list;
            const Text end = skipexpression(q);
            if (!g_KeptFactsOff && LoneCallAt(q, argument.lone.call) == end) {
                argument.lone.end = static_cast<uint8_t>(end - q);
                list.unkept |= static_cast<uint8_t>(1 << count);
                evaluates = true;
            } else if (IsFormed(q, end)) {
                // Numbers and scalars alone, which run no code: read as two names are.
                argument.kind = ArgumentPlace::Kind::kFormed;
                names = true;
            } else {
                evaluates = true;
            }
            q = end;
        } else if (place.kind == ArgumentPlace::Kind::kNameAndName) {
            if (by_reference)
                return list;
            const SymbolBinding* const binding = BindingAt(q);
            const SymbolBinding* const second = BindingAt(q + place.second);
            if (!binding || !second)
                return list;
            argument.canon = static_cast<int16_t>(binding - SymBindings);
            argument.second = {.canon = static_cast<int16_t>(second - SymBindings), .suffix = place.second_suffix};
            names = true;
            q += place.end;
        } else if ((place.kind == ArgumentPlace::Kind::kNameAndNumber ||
                    place.kind == ArgumentPlace::Kind::kLoneVariable) &&
                   place.reference_end != 0) {
            const SymbolBinding* const binding = BindingAt(q);
            if (!binding)
                return list;
            argument.canon = static_cast<int16_t>(binding - SymBindings);
            q = place.kind == ArgumentPlace::Kind::kNameAndNumber ? q + place.end : SkipSpaces(q + place.reference_end);
        } else {
            return list;
        }
        more = *q == ',';
        if (more)
            q = SkipSpaces(q + 1);
    }
    if (bracketed != (*q == ')') || q + bracketed - p > UINT8_MAX)
        return list;
    // A string parameter left without an argument is the full way's to make.
    for (int i = count; i < layout.parameter_count; ++i) {
        if (layout.parameters[i].IsString())
            return list;
    }
    if (evaluates) {
        // The evaluator's way reads an argument of a named form by that form itself.
        for (int i = 0; i < count; ++i) {
            if (list.arguments[i].kind == ArgumentPlace::Kind::kFormed)
                list.arguments[i].kind = ArgumentPlace::Kind::kOther;
        }
    }
    if (evaluates && !strings && count == layout.parameter_count && layout.result.is_scalar) {
        bool called = false; // a call stands before the argument
        bool lean = true;
        for (int i = 0; i < count && lean; ++i) {
            const QuickArgument& argument = list.arguments[i];
            const Passing passing = layout.parameters[i].passing;
            if (list.unkept & (1 << i))
                called = true;
            else if (argument.kind == ArgumentPlace::Kind::kLoneVariable)
                lean = !called && passing == Passing::ByValue && argument.canon >= 0;
            else if (argument.kind == ArgumentPlace::Kind::kNameAndNumber)
                lean = !called && argument.canon >= 0;
            else
                lean = argument.kind == ArgumentPlace::Kind::kNumber;
            lean = lean && passing != Passing::ByReference;
        }
        list.lean_calls = lean && called;
    }
    list.layout = evaluates ? Evaluated(layout) : strings ? Stringed(layout) : names ? Named(layout) : &layout;
    list.count = static_cast<uint8_t>(count);
    list.end = static_cast<uint8_t>(q + bracketed - p);
    return list;
}

// For kNameAndName: the second scalar, where both are numbers that the evaluator would read as they are; else null.
[[gnu::always_inline]] inline VarSlot* SecondNumber(const QuickArgument& argument, VarSlot& first)
{
    VarSlot* const second = QuickScalar(argument.second.canon, argument.second.suffix);
    return second && (first.type & kTypeNumber) && (second->type & kTypeNumber) ? second : nullptr;
}

// The two numbers' value as the evaluator's operator gives it.
[[gnu::always_inline]] inline Value NamesApplied(const QuickArgument& argument, VarSlot& first, VarSlot& second)
{
    return ApplyOperator(static_cast<Operator>(argument.token), LoadValue(first.Data(), first.ValueType()),
                         LoadValue(second.Data(), second.ValueType()));
}

} // namespace

namespace quick_read {

[[gnu::noinline]] QuickList KeepQuickList(const RoutineLayout& layout, Text p)
{
    const QuickList list = ReadQuickList(layout, p);
    quick_lists.Keep(p, list);
    return list;
}

} // namespace quick_read

namespace {

void NoteArgumentForm(const RoutineLayout& layout, Text list, Text start, Text end)
{
    if (g_KeptFactsOff || !g_KeptExpressions.Find(start))
        return;
    kept_expressions::NamedForm form = kept_expressions::TakeNamedForm(start);
    if (form.count != 0 && start + form.end != end)
        form = {};
    argument_forms.Keep(start, form);
    // The caller reads its own copy of the list.
    if (form.count != 0)
        KeepQuickList(layout, list);
}

} // namespace

namespace quick_read {

[[gnu::noinline]] Value ReadFormed(Text start)
{
    kept_expressions::NamedForm* const form = argument_forms.Find(start);
    return form && form->count != 0 ? kept_expressions::RunNamedForm(start, *form) : Value{};
}

// Works out two names and an operator for this parameter, as Read works out a name and a number, apart from the other
// kinds' way; false where they are not two numbers that the binding cache knows.
[[gnu::noinline]] bool ReadNames(const QuickArgument& argument, const ReadyLocal& parameter, QuickCall::Local& local)
{
    VarSlot* const first = QuickScalar(argument);
    VarSlot* const second = first ? SecondNumber(argument, *first) : nullptr;
    if (!second)
        return false;
    // Two integers added or subtracted for an integer, as `n% - k%`: as the operator makes it, wrapping.
    const auto op = static_cast<Operator>(argument.token);
    if (first->ValueType() == kTypeInteger && second->ValueType() == kTypeInteger &&
        (parameter.header.type & kValueTypeMask) == kTypeInteger && (op == Operator::Add || op == Operator::Subtract)) {
        const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(first->Data()));
        const auto right = static_cast<uint64_t>(*static_cast<const int64_t*>(second->Data()));
        local = {.value = op == Operator::Add ? left + right : left - right, .head = parameter.head};
        return true;
    }
    uint32_t head = parameter.head;
    uint64_t value = 0;
    if (!ScalarArgument(parameter.header.type & kValueTypeMask, Passing::ByValue, Variable{},
                        NamesApplied(argument, *first, *second), head, value))
        return false;
    local = {.value = value, .head = head};
    return true;
}

// The serial of the frame that the list keeps where the lean way of a FUNCTION of numbers, or of a SUB of numbers and
// strings, can take the list once its places are noted: a call that gives every parameter its argument, each a number,
// a variable, a variable with an operator and a number or another variable, or a short expression of a named form,
// none of them to a FUNCTION's BYREF parameter, and to a SUB's BYREF parameter only a variable of its own type, and to
// a SUB's string parameter a literal or a string local given alone, so that nothing but a form that no longer holds, a
// literal under OPTION ESCAPE or a constant given to a BYREF string is left to send the call elsewhere once the list
// and the frame are found to hold. A frame of no result is a SUB's or that of a FUNCTION whose result is not a number,
// whose call never looks at the serial. A list of calls (QuickList::lean_calls) keeps the serial as it stands, for
// RunPlacedCalls, which reads its values itself. Else 0.
static uint32_t LeanSerial(QuickList& list)
{
    const auto tagged = reinterpret_cast<uintptr_t>(list.layout);
    const bool stringed = (tagged & 7) == 4;
    const bool calls = list.lean_calls && (tagged & 7) == 1;
    if ((tagged & 7) != 0 && (tagged & 7) != 2 && !stringed && !calls)
        return 0;
    const auto* const layout = reinterpret_cast<const RoutineLayout*>(tagged & ~uintptr_t{7});
    const ReadyFrame& frame = *list.frame;
    const bool sub = layout && !frame.with_result;
    // Only a SUB's list gives strings their arguments by this way.
    if (!layout || list.serial == 0 || frame.serial != list.serial || frame.strings != (stringed && sub) ||
        (sub ? layout->is_csub : !layout->result.is_scalar) || !layout->quick_parameters || list.count == 0 ||
        list.count != layout->parameter_count)
        return 0;
    if (calls)
        return sub ? 0 : list.serial;
    list.worked_out = 0;
    list.strings = 0;
    for (int i = 0; i < list.count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        const ArgumentPlace::Kind kind = argument.kind;
        const int type = frame.locals[i].header.type & kValueTypeMask;
        const bool integer = type == kTypeInteger;
        const int placed_type = argument.place & kPlacedFloat ? kTypeFloat : kTypeInteger;
        const bool string_place = kind == ArgumentPlace::Kind::kLoneVariable && argument.canon >= 0 &&
                                  (argument.place & kPlacedString);
        LeanArgument lean = LeanArgument::kWorkedOut;
        if (type == kTypeString) {
            // A literal, copied, or a string local given alone, referred to or copied as the quick call takes it
            // (QuickCall::TakeString); an element or anything else is read by name.
            if (kind == ArgumentPlace::Kind::kLiteral)
                lean = LeanArgument::kStringLiteral;
            else if (string_place)
                lean = LeanArgument::kStringVariable;
            else
                return 0;
            list.lean[i] = static_cast<uint8_t>(lean);
            list.strings |= static_cast<uint8_t>(1 << i);
            continue;
        }
        if (string_place)
            return 0; // which the full way refuses
        if (frame.locals[i].passing == Passing::ByReference) {
            // The variable itself, as the quick call refers to it; anything else the full way refuses or converts.
            if (!sub || kind != ArgumentPlace::Kind::kLoneVariable || placed_type != type)
                return 0;
            lean = LeanArgument::kVariable;
        } else if (kind == ArgumentPlace::Kind::kNumber) {
            if (argument.number_type == type)
                lean = LeanArgument::kNumber;
        } else if (kind == ArgumentPlace::Kind::kLoneVariable) {
            if (placed_type == type)
                lean = LeanArgument::kVariable;
        } else if (kind == ArgumentPlace::Kind::kNameAndNumber) {
            const auto op = static_cast<Operator>(argument.token);
            if ((argument.place & kPlacedIntegerSum) && integer)
                lean = LeanArgument::kIntegerAndNumber;
            else if ((argument.place & kPlacedFloat) && argument.number_type == kTypeFloat && type == kTypeFloat &&
                     (op == Operator::Add || op == Operator::Subtract || op == Operator::Multiply))
                lean = LeanArgument::kFloatAndNumber;
        } else if (kind == ArgumentPlace::Kind::kNameAndName) {
            if ((argument.place & kPlacedIntegerSum) && integer)
                lean = LeanArgument::kIntegerAndName;
        } else if (kind != ArgumentPlace::Kind::kFormed) {
            return 0; // a kFormed argument is worked out by its named form, as ReadPlaced reads it
        }
        list.lean[i] = static_cast<uint8_t>(lean);
        if (lean == LeanArgument::kWorkedOut || lean == LeanArgument::kFloatAndNumber)
            list.worked_out |= static_cast<uint8_t>(1 << i);
    }
    return list.serial;
}

// Where the list has just been read by name at a level whose locals a routine's ready frame made, notes the place of
// each of its variables among those locals; where one is not among them, as a global is, or is not a number, the list
// keeps none. A list is looked at so a few times, whatever the level, and then no more: where its first calls are
// made at such a level, as a recursion's are from its second depth on, it is noted there. Under the tests' switch of
// kept facts no level is noted as a frame's, so no list is noted.
[[gnu::noinline]] void NoteArgumentPlaces(QuickList& list)
{
    ++list.place_notes;
    const LevelFrame* here = nullptr;
    const uint32_t frame = SymFrameHere(here);
    if (frame == 0 || frame == list.places_frame)
        return;
    const int first = here->first;
    list.places_frame = 0;
    list.lean_serial = 0;
    // A list that gives strings their arguments reads a string local given alone from its place too, and leaves a
    // literal or an element to be read as it is read by name.
    const bool strings = (reinterpret_cast<uintptr_t>(list.layout) & 7) == 4;
    // The place of the number local that the name of this canon and suffix means, or -1; with `string`, of a string
    // local too.
    const auto place_of = [first](int canon, int suffix, bool string = false) {
        const int index = canon < 0 ? kNoSlot : BoundSlotIndex(SymBindings[canon]);
        if (index == kNoSlot || index < first || index - first >= kReadyLocals)
            return -1;
        const VarSlot* const slot = QuickScalar(canon, suffix);
        if (slot == g_slotrec[index] && slot->level == g_LocalIndex && string && slot->ValueType() == kTypeString)
            return (index - first) | kPlacedString;
        if (slot != g_slotrec[index] || slot->level != g_LocalIndex ||
            (slot->ValueType() != kTypeInteger && slot->ValueType() != kTypeFloat))
            return -1;
        return (index - first) | (slot->ValueType() == kTypeFloat ? kPlacedFloat : 0);
    };
    for (int i = 0; i < list.count; ++i) {
        QuickArgument& argument = list.arguments[i];
        const ArgumentPlace::Kind kind = argument.kind;
        if (kind != ArgumentPlace::Kind::kLoneVariable && kind != ArgumentPlace::Kind::kNameAndNumber &&
            kind != ArgumentPlace::Kind::kNameAndName)
            continue;
        if (strings && argument.canon < 0)
            continue; // an element
        const int place = place_of(argument.canon, argument.suffix, strings && kind == ArgumentPlace::Kind::kLoneVariable);
        if (place < 0)
            return;
        const auto op = static_cast<Operator>(argument.token);
        const bool sum = op == Operator::Add || op == Operator::Subtract;
        if (kind == ArgumentPlace::Kind::kNameAndName) {
            const int second = place_of(argument.second.canon, argument.second.suffix);
            if (second < 0)
                return;
            const bool integer_sum = sum && !(place & kPlacedFloat) && !(second & kPlacedFloat);
            argument.place = static_cast<uint8_t>(place | (integer_sum ? kPlacedIntegerSum : 0));
            argument.second.place = static_cast<uint8_t>(second);
            continue;
        }
        const bool integer_sum = kind == ArgumentPlace::Kind::kNameAndNumber && !(place & kPlacedFloat) &&
                                 argument.number_type == kTypeInteger && sum;
        argument.place = static_cast<uint8_t>(place | (integer_sum ? kPlacedIntegerSum : 0));
    }
    list.places_frame = frame;
    list.lean_serial = LeanSerial(list);
}

} // namespace quick_read

[[gnu::noinline]] void QuickCall::FinishUngiven(int given)
{
    for (int i = given; i < total_; ++i)
        locals_[i] = {.value = 0, .head = SizedHead(frame_->locals[i].head, 0)};
}

// Apart from the common calls' way, which then needs no test of the kind.
[[gnu::noinline]] bool QuickCall::ReadNamed(const RoutineLayout& layout, QuickList& list, Text& p, bool result)
{
    return ReadListed<true, false>(layout, list, p, result);
}

// The same for a list that gives string parameters their arguments.
[[gnu::noinline]] bool QuickCall::ReadStrings(const RoutineLayout& layout, QuickList& list, Text& p, bool result)
{
    return ReadListed<true, true>(layout, list, p, result);
}

// A string variable's storage given to a string parameter: referred to where it is passed by reference or by default,
// as ScalarArgument refers to a number, else copied once the frame is pushed, as a constant is.
[[gnu::always_inline]] inline bool QuickCall::TakeString(const ReadyLocal& ready, int index, const VarSlot& slot,
                                                         uint8_t* data)
{
    Local& local = locals_[index];
    if (ready.passing == Passing::ByValue || slot.IsConstant()) {
        if (ready.passing == Passing::ByReference)
            return false;
        local = {.value = reinterpret_cast<uintptr_t>(data), .head = SizedHead(ready.head, 0)}; // of no size until copied
        if (!copies_)
            literals_ = 0;
        copies_ |= static_cast<uint8_t>(1 << index);
        return true;
    }
    local = {.value = reinterpret_cast<uintptr_t>(data), .head = ReferringHead(ready.head, slot.size)};
    return true;
}

// A string parameter's argument, for the list at `list`: a literal, copied once the frame is pushed (without OPTION
// ESCAPE, which the evaluator reads it with); or a string scalar, referred to where it is passed by reference or by
// default, as ScalarArgument refers to a number, else copied then, as a constant is. False where it is for the full
// way, as anything else given to a string is.
bool QuickCall::ReadString(const QuickArgument& argument, const ReadyLocal& ready, Text list, int index)
{
    Local& local = locals_[index];
    if (argument.kind == ArgumentPlace::Kind::kLiteral) {
        if (OptionEscape)
            return false;
        local = {.value = reinterpret_cast<uintptr_t>(list + argument.start + 1),
                 .head = SizedHead(ready.head, static_cast<uint8_t>(argument.number_bits))};
        const auto bit = static_cast<uint8_t>(1 << index);
        literals_ = (copies_ ? literals_ : 0) | bit; // the list's first copy begins them
        copies_ |= bit;
        return true;
    }
    VarSlot* slot;
    uint8_t* data;
    if (argument.canon >= 0) {
        slot = QuickScalar(argument);
        data = slot ? static_cast<uint8_t*>(slot->Data()) : nullptr;
    } else {
        // An element, whose subscripts run no code, nor raise other faults than the full way's reading of them.
        Text at = list + argument.start;
        data = KnownElement(at, slot);
        if (data && !EndsArgument(SkipSpaces(at)))
            return false;
    }
    if (!data || slot->ValueType() != kTypeString)
        return false;
    return TakeString(ready, index, *slot, data);
}

// ReadStrings's way at a level that the list's frame made, as at a recursion's every depth: the numbers and the string
// locals given alone read from their places, and taken as ReadString takes a string scalar; a literal or an element
// read as ReadString reads it.
bool QuickCall::ReadPlacedStrings(const QuickList& list, Text p)
{
    const auto strings = [this, p](const QuickArgument& argument, const ReadyLocal& ready, int index,
                                   VarSlot* slot) __attribute__((always_inline)) {
        return slot ? TakeString(ready, index, *slot, slot->value.p) : ReadString(argument, ready, p, index);
    };
    return quick_read::ReadPlaced<true>(list, *frame_, p, locals_, strings);
}

// A list with an argument for the evaluator: its values read in order, as CallArguments reads them, and converted once
// the evaluator has run whatever calls they hold, with the frame as it is then. Until the first argument has run code
// an argument may still send the call the full way; from then on nothing does, as reading the list again would run its
// code again: a name that cannot be found as the quick way finds it leaves the rest of the list to the full way, which
// reads it from there. Where a value is of the wrong kind, or the ready frame did not outlast the calls, the full way
// is given the values and the variables, and makes the parameters and raises the fault as it would have (Ready).
// A variable passed by reference is found only after the code before it has run, and nothing that runs code follows it,
// as the list was kept.
[[gnu::noinline]] bool QuickCall::ReadEvaluated(const RoutineLayout& layout, Text& p, bool result)
{
    // As Read has found it or kept it; a copy, as a call in an argument may take its entry.
    const QuickList* const kept = quick_lists.Find(p);
    if (!kept || kept->layout != Evaluated(layout))
        return false;
    const QuickList list = *kept;
    const int count = list.count;
    bool numbers = true;
    bool ran = false; // the evaluator has run, and with it perhaps code
    referred_ = 0;
    copies_ = 0;
    literals_ = 0;
    strings_ = 0;
    before_ = 0;
    temporary_ = 0;
    temporaries_ = g_StrTmpIndex;
    retired_ = g_RetiredStorage;
    layout_ = &layout;
    result_ = result;
    // The full way reads argument `i` and the rest, `p` left at the list's start; before any code has run, all of it.
    const auto full_way_from = [&](int i) {
        if (!ran)
            return false;
        given_ = i;
        rest_ = starts_[i];
        frame_ = nullptr;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        const Passing passing = layout.parameters[i].passing;
        Value& value = values_[i];
        starts_[i] = p + argument.start;
        ends_[i] = nullptr; // where the argument's place says, should the full way need it
        if (argument.kind == ArgumentPlace::Kind::kNameAndName) {
            // Not by reference, as the list was kept. Where the two are not numbers that the binding cache knows, the
            // evaluator reads them, as it would have.
            VarSlot* const first = SymBindGenG == list.bindings ? QuickScalar(argument) : nullptr;
            VarSlot* const second = first ? SecondNumber(argument, *first) : nullptr;
            if (second) {
                value = NamesApplied(argument, *first, *second);
                continue;
            }
        }
        const uint8_t bit = static_cast<uint8_t>(1 << i);
        if (argument.kind == ArgumentPlace::Kind::kOther || argument.kind == ArgumentPlace::Kind::kNameAndName) {
            if (list.unkept & bit) {
                value = CallAlone(argument.lone.call, starts_[i]);
                ends_[i] = starts_[i] + argument.lone.end;
            } else {
                value = FormedArgument(layout, p, starts_[i], ends_[i]);
            }
            ran = true;
            if (layout.parameters[i].IsString()) [[unlikely]] {
                numbers = numbers && value.IsString();
                strings_ |= bit;
                temporary_ |= bit;
            } else {
                numbers = numbers && (value.IsNumber() || value.type == kTypeAny);
            }
            continue;
        }
        if (passing == Passing::ByReference && !ran && argument.kind != ArgumentPlace::Kind::kLoneVariable)
            return false;
        if (argument.kind == ArgumentPlace::Kind::kNumber) {
            value = argument.Number();
            continue;
        }
        if (argument.kind == ArgumentPlace::Kind::kLiteral) {
            // For a string parameter, as the list was kept; read as the evaluator reads it where OPTION ESCAPE is on.
            if (OptionEscape)
                return full_way_from(i);
            value = {.s = p + argument.start + 1, .type = kTypeString};
            literals_ |= bit;
            strings_ |= bit;
            continue;
        }
        // The canons of the list hold while no global has changed, which code that has run may have changed.
        VarSlot* const slot = SymBindGenG == list.bindings ? QuickScalar(argument) : nullptr;
        if (slot && slot->ValueType() == kTypeString && layout.parameters[i].IsString()) [[unlikely]] {
            // A copy is taken of what it holds once the code before it has run, and no code runs behind it, as the list
            // was kept; one given before that code is for the full way, which copies it before.
            const bool copied = passing == Passing::ByValue || slot->IsConstant();
            if (copied && (!ran || passing == Passing::ByReference))
                return false;
            strings_ |= bit;
            if (copied) {
                value = LoadValue(slot->Data(), kTypeString);
            } else {
                value = {.s = reinterpret_cast<const uint8_t*>(slot), .type = 0};
                referred_ |= bit;
                HoldFound(i, ran, *slot);
            }
            continue;
        }
        if (!slot || !(slot->type & kTypeNumber))
            return full_way_from(i);
        if (argument.kind == ArgumentPlace::Kind::kNameAndNumber) {
            const auto op = static_cast<Operator>(argument.token);
            if (slot->ValueType() == kTypeInteger && argument.number_type == kTypeInteger &&
                (op == Operator::Add || op == Operator::Subtract)) {
                // As the operator makes it, wrapping.
                const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(slot->Data()));
                const auto right = static_cast<uint64_t>(argument.number_bits);
                value = Value::Integer(static_cast<int64_t>(op == Operator::Add ? left + right : left - right));
            } else {
                value = ApplyOperator(op, LoadValue(slot->Data(), slot->ValueType()), argument.Number());
            }
        } else if (passing == Passing::ByValue || slot->IsConstant()) {
            if (passing == Passing::ByReference)
                return full_way_from(i); // a constant, which the full way refuses
            value = LoadValue(slot->Data(), slot->ValueType());
        } else {
            // With the tests' switch of kept facts, one found before the code is for the full way, as it was.
            if (!ran && g_KeptFactsOff)
                return false;
            value = {.s = reinterpret_cast<const uint8_t*>(slot), .type = 0};
            referred_ |= bit;
            HoldFound(i, ran, *slot);
        }
    }
    // A FUNCTION in a later argument may have erased a variable found before it, which gives storage up: as the full
    // way, which holds the variables as found until the list has been read.
    if (before_ && g_RetiredStorage != retired_) [[unlikely]] {
        for (int i = 0; i < count; ++i) {
            if (before_ & (1 << i))
                ReferredVariable(i).RequireStillHeld();
        }
    }
    before_ = 0; // they hold what they held
    p += list.end;
    given_ = count;
    rest_ = nullptr;
    // The frame is looked at only now: where it was not ready before, the full way makes it ready.
    if (!numbers || !Start(layout, result)) [[unlikely]] {
        frame_ = nullptr; // the strings that the values hold stay until the statement ends
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const ReadyLocal& ready = frame_->locals[i];
        const uint8_t type = ready.header.type;
        const Value& given = values_[i];
        Local& local = locals_[i];
        local = {.value = 0, .head = ready.head};
        const uint8_t bit = static_cast<uint8_t>(1 << i);
        if (((type & kValueTypeMask) == kTypeString) != ((strings_ & bit) != 0)) [[unlikely]] {
            frame_ = nullptr; // a string given to a number, or the other way: for the full way to take or report
            return true;
        }
        if ((strings_ & ~referred_ & bit) != 0) [[unlikely]] {
            // A copy, of a literal's characters or of a string variable.
            copies_ |= bit;
            local.value = reinterpret_cast<uintptr_t>(given.s);
            const uint8_t size = literals_ & bit ? static_cast<uint8_t>(list.arguments[i].number_bits) : uint8_t{0};
            local.head = SizedHead(ready.head, size);
            continue;
        }
        if (referred_ & (1 << i)) {
            // As ScalarArgument takes a variable.
            const VarSlot& slot = *reinterpret_cast<const VarSlot*>(given.s);
            if (slot.ValueType() == (type & kValueTypeMask)) {
                local.head = ReferringHead(ready.head, slot.size);
                local.value = reinterpret_cast<uintptr_t>(const_cast<VarSlot&>(slot).Data());
                continue;
            }
            if (ready.passing == Passing::ByReference) {
                frame_ = nullptr; // for the full way to report
                return true;
            }
            const Value held = LoadValue(const_cast<VarSlot&>(slot).Data(), slot.ValueType());
            local.value = (type & kValueTypeMask) == kTypeInteger ? static_cast<uint64_t>(held.AsInteger())
                                                                  : std::bit_cast<uint64_t>(held.AsFloat());
        } else if (given.type != kTypeAny) {
            local.value = (type & kValueTypeMask) == kTypeInteger ? static_cast<uint64_t>(given.AsInteger())
                                                                  : std::bit_cast<uint64_t>(given.AsFloat());
        }
    }
    // Their strings are not needed, and a deep recursion would otherwise use up the list of temporary blocks; a copy's
    // are given back once it has been taken.
    held_ = g_StrTmpIndex;
    if (!(copies_ & temporary_)) {
        while (g_StrTmpIndex > temporaries_)
            ClearSpecificTempMemory(g_StrTmp[g_StrTmpIndex - 1]);
    }
    Finish(count);
    return true;
}

void QuickCall::HoldFound(int index, bool ran, VarSlot& slot)
{
    if (!ran) {
        before_ |= 1 << index;
        locals_[index].value = reinterpret_cast<uintptr_t>(slot.Data());
    }
}

Variable QuickCall::ReferredVariable(int index) const
{
    VarSlot& slot = *const_cast<VarSlot*>(reinterpret_cast<const VarSlot*>(values_[index].s));
    const bool before = before_ & (1 << index);
    return {.data = before ? reinterpret_cast<void*>(locals_[index].value) : slot.Data(),
            .slot = &slot,
            .type = static_cast<uint8_t>(slot.ValueType()),
            .size = slot.size,
            .found_at = before ? retired_ : g_RetiredStorage};
}

} // namespace fw
