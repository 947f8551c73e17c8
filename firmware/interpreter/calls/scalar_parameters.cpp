// The making of a call's parameters, with the numeric scalars among them made the short way, and the arguments that
// are lone scalar variables, found again without a lookup.
#include <bit>

#include "firmware/interpreter/calls/parameters.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"

namespace fw {
namespace {

using Argument = CallArguments::Argument;

// The value or the reference that a numeric scalar parameter of this type gets, as BindScalar gives it; false where the
// argument is of the wrong kind, for the full way to report.
bool ScalarArgument(int type, LocalDeclaration::Passing passing, const Argument& argument, ScalarHeader& header,
                    uint64_t& value)
{
    const Variable& variable = argument.variable;
    if (variable && variable.type == type) {
        header.type |= kTypeReference;
        header.size = variable.size;
        value = reinterpret_cast<uintptr_t>(variable.data);
        return true;
    }
    if (variable && passing == LocalDeclaration::Passing::ByReference)
        return false;
    const Value given = variable ? variable.Get() : argument.value;
    if (given.type == kTypeAny)
        return true;
    if (!given.IsNumber())
        return false;
    value = type == kTypeInteger ? static_cast<uint64_t>(given.AsInteger()) : std::bit_cast<uint64_t>(given.AsFloat());
    return true;
}

// Makes the parameter, or with `argument` null and `is_result` a FUNCTION's result, the short way if it can, once
// ScalarLocalsFit has said yes; null, with nothing made, if not.
[[gnu::always_inline]] inline VarSlot* MakeScalarDeclared(const RoutineLayout& layout,
                                                          const LocalDeclaration& declaration, const Argument* argument,
                                                          bool is_result = false)
{
    const int type = declaration.scalar_type ? declaration.scalar_type : DefaultType;
    if (!(type == kTypeInteger || type == kTypeFloat))
        return nullptr;
    const Text name = layout.definition + declaration.offset;
    SymbolBinding* const binding = ScalarLocalBinding(name, is_result);
    if (!binding)
        return nullptr;
    ScalarHeader header = {.type = static_cast<uint8_t>(type | (declaration.type & kTypeExplicit)),
                           .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0}};
    uint64_t value = 0;
    if (argument && !ScalarArgument(type, declaration.passing, *argument, header, value))
        return nullptr;
    g_StructArg = declaration.struct_type;
    return &AddScalarLocal(*binding, name, header, value);
}

// A lone scalar argument as FindKnownScalar found it, for the place of its text.
struct KeptArgument {
    uint64_t bindings; // BindingGeneration of the calling level then
    int16_t slot;
    uint8_t length;       // of the reference
    uint8_t default_type; // which decides whether a name without a suffix fits
};
constinit PositionCache<KeptArgument, 64> kept_arguments;

} // namespace

Variable KnownArgument(Text p)
{
    const KeptArgument* const kept = kept_arguments.Find(p);
    if (!kept || kept->bindings != BindingGeneration() || kept->default_type != DefaultType ||
        g_option_profiling)
        return {};
    VarSlot& slot = *g_slotrec[kept->slot];
    PublishScalar(kept->slot);
    return {.data = slot.Data(),
            .slot = &slot,
            .end = p + kept->length,
            .type = static_cast<uint8_t>(slot.ValueType()),
            .size = slot.size,
            .found_at = g_RetiredStorage};
}

void KeepKnownArgument(Text p, const Variable& variable)
{
    const uint64_t bindings = BindingGeneration();
    const auto length = variable.end - p;
    if (bindings != 0 && length <= UINT8_MAX && variable.slot == g_slotrec[g_VarIndex])
        kept_arguments.Keep(p, {.bindings = bindings,
                                .slot = static_cast<int16_t>(g_VarIndex),
                                .length = static_cast<uint8_t>(length),
                                .default_type = static_cast<uint8_t>(DefaultType)});
}

VarSlot* CallArguments::Bind(bool result) const
{
    const int count = layout_.parameter_count;
    bool short_way = ScalarLocalsFit(count + result);
    int last_made = -1; // by the short way, and not followed by one made the full way
    for (int i = 0; i < count; ++i) {
        const LocalDeclaration& declaration = layout_.parameters[i];
        const int index = g_Localvarcnt;
        if (short_way && declaration.is_scalar &&
            MakeScalarDeclared(layout_, declaration, i < count_ ? &arguments_[i] : nullptr)) {
            last_made = index;
            continue;
        }
        BindOne(i); // which notes the change of the level itself
        last_made = -1;
        short_way = ScalarLocalsFit(count - i - 1 + result);
    }
    // The profiler counts the lookup of a result by its name.
    VarSlot* made = nullptr;
    if (result && short_way && layout_.result.is_scalar && !g_option_profiling) {
        const int index = g_Localvarcnt;
        if ((made = MakeScalarDeclared(layout_, layout_.result, nullptr, true)))
            last_made = index;
    }
    if (last_made >= 0)
        ScalarLocalsMade(last_made);
    SymNoteCallMade(layout_.made);
    return made;
}

} // namespace fw
