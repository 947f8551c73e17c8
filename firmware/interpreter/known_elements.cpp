// Array elements named by symbol references, found without the full lookup.
//
// The first time a reference is met, its text is worked out into a shape: the array's name, and for each subscript
// whether it is a whole number, a variable, a variable plus or minus a number, an integer variable multiplied, divided
// or taken modulo by a number, or something for the evaluator. The
// shape is kept by the reference's place in the program, with the canons of the binding cache that it was worked out
// with. A reference that only the full path can read is kept as such, so that it costs no second look either.
//
// The variables that the names stand for are then found, and kept with the shape while the variables that a name can
// mean at the running level stay the same (BindingGeneration), so that the next use only reads their values.
#include "common/text/ascii.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_access.h"

#include <algorithm>
#include <span>

namespace fw {
namespace {

enum class SubscriptKind : uint8_t {
    kExpression, // read by the evaluator
    kNumber,     // written out
    kScalar,     // a numeric variable
    kShifted,    // an integer variable, plus or minus a number
    kScaled,     // an integer variable, then *, \ or MOD and a number other than 0
};

struct SubscriptShape {
    const void* data; // found: the variable's value, or null where the evaluator must read the subscript
    int32_t number;   // kNumber: the subscript; kShifted: what is added
    int16_t canon;    // kScalar and kShifted: the variable's name
    uint8_t offset;   // of the subscript's text from the reference
    SubscriptKind kind : 3;
    uint8_t suffix : 4; // the variable's, as SuffixType gives it
    bool is_float : 1;  // found: the variable is a float
    uint8_t token;      // kScaled: the operator's
    uint8_t place;      // placed: the variable's place among the level's locals, or kGlobalPlace
};
constexpr uint8_t kGlobalPlace = 0xFF;

struct ElementShape {
    uint64_t found;    // the BindingGeneration that `array` and the subscripts' `data` were found in, or kNotKept
    VarSlot* array;
    uint32_t bindings; // SymBindGenG when the canons were made
    int16_t canon;     // the array's name; kNoSlot for a reference that only the full path reads
    uint8_t suffix;
    uint8_t count; // of subscripts
    uint8_t end;   // the offset behind the closing bracket
    bool evaluates; // found: a subscript is read by the evaluator, which may take the shape's entry meanwhile
    // Found last at a level that a routine's ready frame made, as every depth of a recursion is, with the array and
    // every subscript's variable a global or a local of that level: the frame (ReadyFrame::serial), else 0, and
    // SymBindGenG then. At the next levels that the same frame makes, while the globals stay, each name means the same
    // global or the same place's local, so that the locals are found again from the places and the array and the
    // globals are where that finding left them. Any finding by name forgets the places.
    uint32_t placed_frame;
    uint32_t placed_globals;
    SubscriptShape subscripts[kMaxDimensions];

    bool Served() const { return canon != kNoSlot; }
};

constexpr uint64_t kNotKept = ~uint64_t{0}; // no BindingGeneration
constexpr int kLongestShaped = 255; // from the name to behind the bracket, as an offset must hold it
constexpr int kShortDigits = 9;     // fit in 32 bits

constinit PositionCache<ElementShape, 256, 2> shapes;

// Whether the bracket that opens at `p` holds only numbers, variables and operators, which can change no variable.
bool PlainSubscripts(Text p)
{
    int depth = 0;
    for (;; ++p) {
        const uint8_t c = *p;
        if (IsSymbolReference(c)) {
            p += SymbolReferenceSize(c);
            p += IsTypeSuffix(*p);
            if (*p == '(')
                return false; // an array or a FUNCTION
            --p;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return true;
        } else if (!(c == ' ' || c == ',' || c == '.' || common::IsDigit(c) || IsOperator(c))) {
            return false;
        }
    }
}

// The position of the comma or bracket that ends the subscript at `p`.
Text SubscriptEnd(Text p)
{
    for (int depth = 0;; ++p) {
        if (IsSymbolReference(*p))
            p += SymbolReferenceSize(*p) - 1;
        else if (*p == '(')
            ++depth;
        else if ((*p == ')' || *p == ',') && depth == 0)
            return p;
        else if (*p == ')')
            --depth;
    }
}

// The digits of a short whole number at `p`, which moves behind them; false when there are none.
bool ReadShortNumber(Text& p, int32_t& number)
{
    const Text first = p;
    number = 0;
    for (; common::IsDigit(*p) && p - first < kShortDigits; ++p)
        number = number * 10 + (*p - '0');
    return p != first;
}

// The operators of a subscript such as `i% MOD 8` or `k% * 2`, which by a number other than 0 never raise an error.
bool IsScaling(uint8_t token)
{
    return token == TokenOf(Operator::Multiply) || token == TokenOf(Operator::DivideInteger) ||
           token == TokenOf(Operator::Mod);
}

SubscriptShape ShapeOfSubscript(Text reference, Text p, Text end)
{
    SubscriptShape shape{.offset = static_cast<uint8_t>(p - reference), .kind = SubscriptKind::kExpression};
    if (common::IsDigit(*p)) {
        if (ReadShortNumber(p, shape.number) && p == end)
            shape.kind = SubscriptKind::kNumber;
        return shape;
    }
    const SymbolBinding* const binding = BindingAt(p);
    if (!binding)
        return shape;
    p += SymbolReferenceSize(*p);
    const int suffix = SuffixType(*p);
    p = SkipSpaces(p + (suffix != 0));
    shape.canon = static_cast<int16_t>(binding - SymBindings);
    shape.suffix = static_cast<uint8_t>(suffix);
    if (p == end) {
        shape.kind = SubscriptKind::kScalar;
    } else if (*p == TokenOf(Operator::Add) || *p == TokenOf(Operator::Subtract)) {
        const bool minus = *p == TokenOf(Operator::Subtract);
        p = SkipSpaces(p + 1);
        if (ReadShortNumber(p, shape.number) && SkipSpaces(p) == end) {
            shape.kind = SubscriptKind::kShifted;
            shape.number = minus ? -shape.number : shape.number;
        }
    } else if (IsScaling(*p) && !g_KeptFactsOff) {
        const uint8_t token = *p;
        p = SkipSpaces(p + 1);
        if (ReadShortNumber(p, shape.number) && SkipSpaces(p) == end && shape.number != 0) {
            shape.kind = SubscriptKind::kScaled;
            shape.token = token;
        }
    }
    return shape;
}

// The subscripts of the bracket at `p`, behind the array's name at `reference`; false for whatever the full path must
// read: a bracket that is empty, has too many subscripts or may run a FUNCTION.
bool WorkOutSubscripts(Text reference, Text p, ElementShape& shape)
{
    if (!PlainSubscripts(p))
        return false;
    for (p = SkipSpaces(p + 1);; p = SkipSpaces(p + 1)) {
        if (*p == ')' || *p == ',' || shape.count == kMaxDimensions)
            return false;
        const Text end = SubscriptEnd(p);
        if (end + 1 - reference > kLongestShaped)
            return false;
        shape.subscripts[shape.count++] = ShapeOfSubscript(reference, p, end);
        p = end;
        if (*p != ',')
            break;
    }
    shape.end = static_cast<uint8_t>(p + 1 - reference);
    return true;
}

// An element is served only where no SUB or FUNCTION has the name, since a FUNCTION's call looks the same.
bool MayBeRoutine(Text reference, SymbolBinding& binding)
{
    if (binding.routine == kRoutineUnknown && binding.length <= kMaxNameLength)
        FindSubFun(reference, true); // which tells the binding
    return binding.routine != -1;
}

ElementShape WorkOutShape(Text reference)
{
    ElementShape shape{.found = kNotKept, .bindings = SymBindGenG, .canon = kNoSlot};
    SymbolBinding* const binding = BindingAt(reference);
    Text p = reference + SymbolReferenceSize(*reference);
    shape.suffix = static_cast<uint8_t>(SuffixType(*p));
    p += shape.suffix != 0;
    if (binding && *p == '(' && WorkOutSubscripts(reference, p, shape) && !MayBeRoutine(reference, *binding))
        shape.canon = static_cast<int16_t>(binding - SymBindings);
    return shape;
}

// The numeric scalar that a subscript's name stands for, with `shape.data` and `is_float` set for it; false when the
// name stands for no variable yet.
bool FindSubscriptVariable(SubscriptShape& shape)
{
    shape.data = nullptr;
    if (shape.kind == SubscriptKind::kExpression || shape.kind == SubscriptKind::kNumber)
        return true;
    const int index = BoundSlotIndex(SymBindings[shape.canon]);
    if (index == kNoSlot)
        return false;
    VarSlot& slot = *g_slotrec[index];
    shape.is_float = slot.ValueType() == kTypeFloat;
    const bool fits = (slot.type & kTypeNumber) && !slot.IsArray() && SuffixFits(slot, shape.suffix);
    if (fits && !(shape.kind != SubscriptKind::kScalar && shape.is_float))
        shape.data = slot.Data();
    return true;
}

// Finds the variables of the shape as the full path would: false when that must read the reference, since the array
// is unknown or is not what the reference needs. They are kept for the next use where the generation allows it.
bool FindVariables(ElementShape& shape, uint64_t generation)
{
    shape.found = kNotKept;
    shape.placed_frame = 0; // the places stand for what was found last, which a global's variable comes from
    const int index = BoundSlotIndex(SymBindings[shape.canon]);
    if (index == kNoSlot)
        return false;
    VarSlot* const array = g_slotrec[index];
    if ((array->type & kTypeStruct) || !SuffixFits(*array, shape.suffix) || !HasRank(*array, shape.count))
        return false;
    bool all_found = true;
    shape.evaluates = false;
    for (SubscriptShape& subscript : std::span(shape.subscripts, shape.count)) {
        all_found &= FindSubscriptVariable(subscript);
        shape.evaluates |= !subscript.data && subscript.kind != SubscriptKind::kNumber;
    }
    shape.array = array;
    shape.found = all_found && generation != 0 ? generation : kNotKept;
    return true;
}

// Where the shape's variables have just been found for `generation` at a level that the frame `frame` made, its
// locals from slot `first` on: the place of each subscript's variable among them, or that it is a global, for that
// frame; none where the array or a variable is neither.
[[gnu::noinline]] void NoteElementPlaces(ElementShape& shape, uint32_t frame, int first)
{
    shape.placed_frame = 0;
    if (shape.array->level != 0)
        return;
    for (SubscriptShape& subscript : std::span(shape.subscripts, shape.count)) {
        if (!subscript.data)
            continue;
        const int index = BoundSlotIndex(SymBindings[subscript.canon]);
        const VarSlot& slot = *g_slotrec[index];
        if (slot.level == 0)
            subscript.place = kGlobalPlace;
        else if (slot.level == g_LocalIndex && index >= first && index - first < kGlobalPlace)
            subscript.place = static_cast<uint8_t>(index - first);
        else
            return;
    }
    shape.placed_frame = frame;
    shape.placed_globals = SymBindGenG;
}

// The variables of a shape whose places were noted for the frame that made the running level, found again from them
// for `generation`: the array and the globals are where they were, and each local is that of the running level.
[[gnu::always_inline]] inline void FindPlacedVariables(ElementShape& shape, uint64_t generation)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    for (SubscriptShape& subscript : std::span(shape.subscripts, shape.count)) {
        if (subscript.data && subscript.place != kGlobalPlace)
            subscript.data = locals[subscript.place]->Data();
    }
    shape.found = generation;
}

// The shape of the reference at `p` with its variables found, or null where the full path must read it. A new shape is
// kept by the place of the reference, unless that lies outside the program.
[[gnu::noinline]] const ElementShape* Prepare(Text p, uint64_t generation)
{
    static constinit ElementShape outside_program = {}; // for text that is never kept, such as a typed line
    ElementShape* shape = shapes.Find(p);
    if (!shape || shape->bindings != SymBindGenG) {
        shapes.Keep(p, outside_program = WorkOutShape(p));
        shape = shapes.Find(p);
        if (!shape)
            shape = &outside_program;
    } else if (shape->placed_frame != 0 && shape->placed_globals == SymBindGenG && generation != 0 &&
               SymLevelMadeBy(shape->placed_frame)) {
        FindPlacedVariables(*shape, generation);
        return shape;
    }
    if (!shape->Served() || !FindVariables(*shape, generation))
        return nullptr;
    if (shape->found == generation && !KeptAtThisLevel()) {
        const LevelFrame* here = nullptr;
        if (const uint32_t frame = SymFrameHere(here); frame != 0)
            NoteElementPlaces(*shape, frame, here->first);
    }
    return shape;
}

// Works out where an element lies as each subscript is read, the first varying fastest, as ElementOf would from all of
// them (which keeps no subscript meanwhile). Which error is due is known only at the end: a subscript below the base
// is "Dimensions", whichever comes first.
class ElementIndex {
public:
    void Add(const VarSlot& array, int dimension, int32_t subscript)
    {
        below_base_ |= subscript < g_OptionBase;
        above_bound_ |= subscript > array.UpperBound(dimension);
        index_ += (subscript - g_OptionBase) * stride_;
        stride_ *= array.Extent(dimension);
    }

    uint8_t* Element(const VarSlot& array) const
    {
        if (below_base_)
            error("Dimensions");
        if (above_bound_)
            error("Index out of bounds");
        return array.value.p + index_ * (array.type & kTypeNumber ? sizeof(int64_t) : array.ElementSize());
    }

private:
    int64_t index_ = 0;
    int64_t stride_ = 1;
    bool below_base_ = false;
    bool above_bound_ = false;
};

[[gnu::noinline]] int32_t EvaluateSubscript(Text p)
{
    return SubscriptOf(evaluate(p));
}

[[gnu::always_inline]] inline int32_t IntegerSubscript(int64_t value)
{
    return SubscriptOf(Value::Integer(value));
}

// As the evaluator applies the operator to the integer and the number.
[[gnu::noinline]] int32_t ScaledSubscript(const SubscriptShape& shape)
{
    const int64_t value = *static_cast<const int64_t*>(shape.data);
    return SubscriptOf(ApplyToIntegers(static_cast<Operator>(shape.token), value, shape.number));
}

[[gnu::always_inline]] inline int32_t ReadSubscript(const SubscriptShape& shape, Text reference)
{
    if (shape.kind == SubscriptKind::kNumber)
        return shape.number;
    if (shape.data) {
        if (shape.kind == SubscriptKind::kShifted)
            return IntegerSubscript(*static_cast<const int64_t*>(shape.data) + shape.number);
        if (shape.kind == SubscriptKind::kScaled)
            return ScaledSubscript(shape);
        if (shape.is_float)
            return FloatToInt32(*static_cast<const double*>(shape.data));
        return IntegerSubscript(*static_cast<const int64_t*>(shape.data));
    }
    return EvaluateSubscript(reference + shape.offset);
}

// The element that the shape names, its subscripts read as they stand at `p`, which moves behind the bracket. A
// subscript that the evaluator reads may meet other names there (one not made yet is looked at as an element too) whose
// shapes take the entry that this one is in, or the one kept for text outside the program: what the shape says is
// read before it, and the later subscripts of such a shape are read from a copy (ElementEvaluated).
// Nothing is evaluated before it is sure that the full path is not needed: that reports a wrong number of subscripts,
// say, only once it has evaluated them.
[[gnu::always_inline]] inline uint8_t* ElementAt(const ElementShape& shape, const SubscriptShape* subscripts, Text& p,
                                                 VarSlot*& array)
{
    VarSlot& of = *shape.array;
    const int count = shape.count;
    const int end = shape.end;
    ElementIndex element;
    for (int dimension = 0; dimension < count; ++dimension)
        element.Add(of, dimension, ReadSubscript(subscripts[dimension], p));
    p += end;
    array = &of;
    return element.Element(of);
}

[[gnu::noinline]] uint8_t* ElementEvaluated(const ElementShape& shape, Text& p, VarSlot*& array)
{
    SubscriptShape subscripts[kMaxDimensions];
    std::copy_n(shape.subscripts, shape.count, subscripts);
    return ElementAt(shape, subscripts, p, array);
}

constexpr int64_t kNoVariable = 0; // what a subscript written as a number adds its number to

} // namespace

int ResolveElement(Text reference, ResolvedElement& element)
{
    const uint64_t generation = BindingGeneration();
    if (g_option_profiling || !IsSymbolReference(*reference) || generation == 0)
        return 0;
    const ElementShape* const shape = Prepare(reference, generation);
    if (!shape || shape->found != generation || shape->count > ResolvedElement::kMostDimensions ||
        !(shape->array->type & kTypeNumber))
        return 0;
    element.array = shape->array;
    for (int dimension = 0; dimension < shape->count; ++dimension) {
        const SubscriptShape& subscript = shape->subscripts[dimension];
        if (subscript.kind == SubscriptKind::kNumber) {
            element.subscripts[dimension] = &kNoVariable;
        } else if (subscript.data && !subscript.is_float && subscript.kind != SubscriptKind::kScaled) {
            element.subscripts[dimension] = static_cast<const int64_t*>(subscript.data);
        } else {
            return 0; // evaluated, scaled, or a float's conversion
        }
        element.shifts[dimension] = subscript.kind == SubscriptKind::kScalar ? 0 : subscript.number;
    }
    return shape->count;
}

void RaiseElementError(const ResolvedElement& element, int count)
{
    ElementIndex index;
    for (int dimension = 0; dimension < count; ++dimension)
        index.Add(*element.array, dimension,
                  IntegerSubscript(*element.subscripts[dimension] + element.shifts[dimension]));
    index.Element(*element.array);
    error("Index out of bounds"); // not reached: the element lies outside
}

// A dotted name is never bound while TYPEs exist, so the bindings need no test of that here.
uint8_t* KnownElement(Text& p, VarSlot*& array)
{
    if (g_option_profiling || !IsSymbolReference(*p)) [[unlikely]]
        return nullptr;
    const ElementShape* shape = shapes.Find(p);
    if (shape && !shape->Served() && shape->bindings == SymBindGenG)
        return nullptr; // such as a FUNCTION's call
    const uint64_t generation = BindingGeneration();
    if (!shape || shape->found != generation) [[unlikely]] {
        if (!(shape = Prepare(p, generation)))
            return nullptr;
    }
    if (shape->evaluates && shape->count > 1) [[unlikely]]
        return ElementEvaluated(*shape, p, array);
    return ElementAt(*shape, shape->subscripts, p, array);
}

} // namespace fw
