// Reading a variable reference, and finding or creating what it names.
#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {

// Turns the text of a variable reference into the slot and storage it names, creating the variable
// where the mode allows it. Lookup first tries a scalar known to the binding cache, then a plain
// new local, then a dotted structure path, a bound slot, and at last Search through the locals and
// the global hash table. Access checks brackets, subscripts and suffix against the slot found, and
// Create fills a new one. Publish copies its result into the globals below, so they must be read
// before another lookup, including one made by evaluating an expression.
constinit int g_VarIndex = 0;
constinit bool emptyarray = false;
constinit int g_StructMemberType = 0;
constinit int g_StructMemberOffset = 0;
constinit int g_StructMemberSize = 0;
// An input, unlike its neighbours: the index of the TYPE for a structure about to be created.
// SizeOfNew reads it, and a value outside 0 to g_structcnt - 1 counts as no TYPE.
constinit int g_StructArg = -1;

namespace {

// These modes need the full search, since the cache says nothing of where a new variable goes.
constexpr int kDeclaringModes = kDeclare | kDeclareLocal | kAllowSubName | kPlainRedeclared;

// What has been read of one reference so far. `end` moves on in steps: behind the name, then the
// suffix, then the closing bracket. Only the first `subscript_count` entries of `subscripts` are
// set.
struct Reference {
    Text name;
    Text end;
    SymbolBinding* binding; // null when the name must be searched for
    int suffix_type;
    bool empty_brackets = false;
    // Kept as a flag because under kMayBeAbsent the error must wait until Access knows that the
    // variable exists.
    bool below_base = false;
    int subscript_count = 0;
    int32_t subscripts[kMaxDimensions];

    bool HasBrackets() const { return empty_brackets || subscript_count != 0; }
};

// A name as the slots hold it.
class SlotName {
public:
    explicit SlotName(std::string_view written) : length_(written.size())
    {
        // A name that fills the slot exactly and holds the separator is let past the length limit.
        // It leaves no room for a closing zero, which is why the length is kept beside the
        // characters.
        const bool is_static = length_ == kSlotNameSize && written.find(kStaticSeparator) != std::string_view::npos;
        if (length_ > kMaxNameLength && !is_static)
            error("Variable name too long");
        std::ranges::transform(written, characters_, common::ToUpper<char>);
    }

    std::string_view View() const { return {characters_, length_}; }
    // Comparing the full width works because unused characters are zero on both sides, so "AB"
    // cannot match "ABC".
    bool Matches(const VarSlot& slot) const { return std::memcmp(slot.name, characters_, kSlotNameSize) == 0; }
    void StoreIn(VarSlot& slot) const { std::memcpy(slot.name, characters_, kSlotNameSize); }

private:
    char characters_[kSlotNameSize] = {};
    size_t length_;
};

// --- Reading the reference

void ReadSubscripts(Reference& reference, int mode)
{
    Text p = SkipSpaces(reference.end + 1);
    // Without kWholeArray, "A()" falls through to the loop, where the bracket raises "Dimensions".
    if (*p == ')' && (mode & kWholeArray)) {
        reference.empty_brackets = true;
        reference.end = p + 1;
        return;
    }
    for (;; p = SkipSpaces(p + 1)) {
        // Catches a missing subscript, as in "A(,2)" or "A(1,)", and stops one too many before it
        // would be written past the end of `subscripts`.
        if (*p == ')' || *p == ',' || reference.subscript_count == kMaxDimensions)
            error("Dimensions");
        // Evaluation moves `p` behind the expression and may run a FUNCTION with lookups of its
        // own, so the results are kept in the reference and not in globals. "A(3,4)" goes round
        // twice and leaves {3, 4}.
        const int32_t subscript = SubscriptOf(evaluate(p));
        reference.subscripts[reference.subscript_count++] = subscript;
        reference.below_base |= subscript < g_OptionBase;
        if (*p != ',')
            break;
    }
    if (*p != ')')
        SyntaxError();
    if (reference.below_base && !(mode & kMayBeAbsent))
        error("Dimensions");
    reference.end = p + 1;
}

void CheckSuffix(const Reference& reference, int mode)
{
    const bool explicit_type = mode & kTypeExplicit;
    // For example, a "%" suffix where the mode asks for a string. With kTypeNumber in the mode,
    // either numeric suffix would pass.
    if (reference.suffix_type != 0 && explicit_type && !(mode & reference.suffix_type))
        error("Conflicting variable type");
    if (reference.suffix_type == 0 && (mode & kDeclare) && DefaultType == 0 && !explicit_type)
        error("Variable type not specified");
}

// --- Searching

int FindLocal(const SlotName& name)
{
    if (g_LocalIndex == 0)
        return kNoSlot;
    // Locals lie in order of level, newest last, so the scan can stop at the first slot of an
    // outer level. With levels 1, 1, 2, 3 and g_LocalIndex 2, it passes over the 3, tests the 2
    // and stops at the 1.
    for (int index = g_Localvarcnt - 1; index >= 0 && g_slotrec[index]->level >= g_LocalIndex; --index) {
        if (g_slotrec[index]->level == g_LocalIndex && name.Matches(*g_slotrec[index]))
            return index;
    }
    return kNoSlot;
}

// Both stay kNoSlot when the probe has gone round a table that holds neither the name nor a free
// slot.
struct GlobalProbe {
    int found = kNoSlot;
    int vacant = kNoSlot; // where a new variable of this name would go
};

GlobalProbe ProbeGlobals(const SlotName& name)
{
    GlobalProbe probe;
    // Global slots follow the local ones, so the hash picks a place counted from maxlocalvars.
    int index = maxlocalvars + NameHash(name.View()) % maxglobalvars;
    for (int tries = 0; tries < maxglobalvars; ++tries, index = NextGlobalSlot(index)) {
        const VarSlot& slot = *g_slotrec[index];
        // A slot without a name was never reached by an insertion along this path, so the name
        // cannot lie further on. An erased slot proves nothing of the kind and must not end the
        // probe.
        if (slot.name[0] == 0)
            return {.vacant = probe.vacant == kNoSlot ? index : probe.vacant};
        // Tested before the name, so that the old name left in an erased slot cannot match. The
        // last erased slot passed is the one offered for reuse, in preference to an empty one.
        if (slot.type == kTypeErased)
            probe.vacant = index;
        else if (name.Matches(slot))
            return {.found = index};
    }
    return probe;
}

[[noreturn]] void Redeclared(const SlotName& name, int mode, const char* scope)
{
    if (mode & kPlainRedeclared)
        error("$ already declared", name.View());
    error("$ $ variable already declared", name.View(), scope);
}

// --- Creating

void CheckNotARoutine(const Reference& reference, const SlotName& name)
{
    // -1 records that an earlier check found no routine of this name, which saves the search next
    // time.
    if (reference.binding && reference.binding->routine == -1)
        return;
    if (NameFind(name.View(), kRoutineKinds))
        error("A sub/fun has the same name: $", name.View());
    if (reference.binding)
        reference.binding->routine = -1;
}

// Behind the name of a string that is being declared.
int ReadStringLength(Text p)
{
    if (Text number = checkstring(p, "LENGTH")) {
        // An initialiser may follow, whose "=" is no comparison.
        Value length = getvalue(number);
        // getvalue reads a single operand, and the loop applies the operators behind it. In
        // "LENGTH 10 + 5 = ..." the length comes to 15 and the "=" is left for the initialiser.
        while (IsOperator(*number) && *number != tokenEQUAL)
            length = doexpr(number, length);
        if (length.AsInteger() < 1 || length.AsInteger() > kMaxStringLength)
            StandardError(Err::OutOfRange, length.AsInteger(), 1, kMaxStringLength);
        return static_cast<int>(length.AsInteger());
    }
    p = SkipSpaces(p);
    if (!AtStatementEnd(p) && *p != ',' && *p != tokenEQUAL && !IsSeparator(*p))
        error("Unexpected text: $", p);
    return kMaxStringLength;
}

// What goes into the slot's `size`.
int SizeOfNew(const Reference& reference, int mode, int type)
{
    // Only a declaration can carry a LENGTH; a string made by mere use gets the greatest length.
    if (type == kTypeString)
        return mode & kDeclare ? ReadStringLength(reference.end) : kMaxStringLength;
    if (type != kTypeStruct)
        return 0;
    if (g_StructArg >= 0 && g_StructArg < g_structcnt)
        return g_StructArg;
    // Without a TYPE a structure is accepted only as a whole array with empty brackets, for which
    // AllocateStorage reserves nothing.
    if (!reference.empty_brackets)
        error("Invalid structure type");
    return 0;
}

int64_t ArrayBytes(const Reference& reference, int element_size)
{
    // Bounds are inclusive: 8-byte elements with bounds (3,4) take 8 * 4 * 5 = 160 bytes at base
    // 0, and 8 * 3 * 4 = 96 at base 1. Without subscripts the result is one element. The sum is
    // done in 64 bits, so the largest 32-bit bound cannot overflow it.
    int64_t bytes = element_size;
    for (int dimension = 0; dimension < reference.subscript_count; ++dimension) {
        if (__builtin_mul_overflow(bytes, int64_t{reference.subscripts[dimension]} + 1 - g_OptionBase, &bytes))
            StandardError(Err::NotEnoughMemory);
    }
    return bytes;
}

// The slot counts as erased meanwhile, so that a lack of memory leaves no half-made variable.
void AllocateStorage(VarSlot& slot, const Reference& reference)
{
    if (reference.empty_brackets) {
        slot.dims[0] = kBoundUnsized;
        return;
    }
    const bool is_string = slot.type & kTypeString;
    // A short string that is no array lives inside the slot and needs no memory of its own.
    if (reference.subscript_count == 0 && is_string && slot.size <= VarSlot::kInlineStringLength) {
        slot.value.p = slot.InlineString();
        return;
    }
    const int64_t bytes = ArrayBytes(reference, slot.ElementSize());
    const uint8_t type = slot.type;
    slot.type = kTypeErased;
    slot.value.p = NewVariableStorage(bytes);
    slot.type = type;
    // A zero in `dims` means that the dimension is not there, as HasRank reads it, so an upper
    // bound of 0 has to be stored as kBoundZero.
    for (int dimension = 0; dimension < reference.subscript_count; ++dimension)
        slot.dims[dimension] = reference.subscripts[dimension] ? reference.subscripts[dimension] : kBoundZero;
}

} // namespace

uint8_t* NewVariableStorage(int64_t bytes)
{
    // Small requests are raised to kPageSize, so the 160 bytes of a small array still ask for that
    // much.
    return static_cast<uint8_t*>(GetMemory(std::max<int64_t>(bytes, kPageSize)));
}

namespace {

int NewLocalIndex()
{
    // Deeper levels must go first: the new slot is appended at g_Localvarcnt, and FindLocal relies
    // on the levels being in order.
    ReleaseLocals(g_LocalIndex + 1); // a program that was stopped in a SUB leaves its locals behind
    if (g_Localvarcnt + 1 >= maxlocalvars)
        error("Not enough Local variable memory");
    return g_Localvarcnt;
}

int NewGlobalIndex(const SlotName& name)
{
    if (g_Globalvarcnt + 1 >= maxglobalvars)
        error("Not enough Global variable memory");
    // Probed afresh rather than taken from Search, since the LENGTH expression read in between may
    // have created variables and filled that place. The limit above keeps a slot unused, so there
    // is a vacant one to find.
    return ProbeGlobals(name).vacant;
}

int Create(const Reference& reference, const SlotName& name, int mode, bool local)
{
    // The suffix wins, then the type given by the mode, then the default. CheckSuffix has already
    // refused a suffix that contradicts the mode.
    const int type = reference.suffix_type  ? reference.suffix_type
                     : mode & kTypeExplicit ? mode & kValueTypeMask
                                            : DefaultType;
    if (type == 0)
        error("Variable type not specified");
    if (!(mode & kAllowSubName))
        CheckNotARoutine(reference, name);
    // This can raise errors and run expressions, so it comes before a slot is claimed.
    const int size = SizeOfNew(reference, mode, type);

    const int index = local ? NewLocalIndex() : NewGlobalIndex(name);
    VarSlot& slot = ClaimSlot(index);
    name.StoreIn(slot);
    // The explicit bit is stored because SuffixFits needs it: it lets a variable declared as an
    // integer be named without a suffix while the default type is float.
    slot.type = static_cast<uint8_t>(type | (mode & (kTypeExplicit | kTypeConstant)));
    slot.size = static_cast<uint8_t>(size);
    slot.flags = reference.suffix_type ? kSlotHasSuffix : 0;
    // A single number is held in the slot's own value and needs no storage.
    if (reference.HasBrackets() || !(type & kTypeNumber))
        AllocateStorage(slot, reference);

    if (local) {
        slot.level = static_cast<uint8_t>(g_LocalIndex);
        // The count rises only after storage was obtained, so a failure there leaves the new slot
        // outside the range that FindLocal scans.
        g_localpeak = std::max(g_localpeak, ++g_Localvarcnt);
        SymLocalMade(index, reference.binding ? reference.binding - SymBindings : -1);
    } else {
        ++g_Globalvarcnt;
        // Later references through this binding reach the slot without a search.
        if (reference.binding)
            reference.binding->global = static_cast<int16_t>(index);
    }
    return index;
}

// --- The result

Variable Publish(int index, const Variable& variable, int member_offset = 0)
{
    g_VarIndex = index;
    emptyarray = variable.whole_array;
    // Cleared when the result is no member, so that nothing remains from an earlier structure
    // access.
    g_StructMemberType = variable.is_member ? variable.type : 0;
    g_StructMemberSize = variable.is_member ? variable.size : 0;
    g_StructMemberOffset = member_offset;
    return variable;
}

// Describes the variable as a whole, with `data` at its start; Access moves that to an element
// where there are subscripts.
Variable WholeVariable(int index, const Reference& reference)
{
    VarSlot& slot = *g_slotrec[index];
    return {slot.Data(), &slot, reference.end,           static_cast<uint8_t>(slot.ValueType()),
            slot.size,   false, reference.empty_brackets};
}

// `path` holds the members when the dots were read as part of the name. It is empty for "a(2).x",
// where the members are still to be read at `structure.end`.
Variable MemberOf(int index, Variable structure, std::string_view path)
{
    const MemberReference member =
        ResolveStructMember(static_cast<uint8_t*>(structure.data), structure.size, path, structure.end);
    return Publish(index,
                   {member.data, structure.slot, structure.end, member.type, member.size, true, structure.whole_array},
                   member.offset);
}

Variable Access(int index, const Reference& reference)
{
    Variable variable = WholeVariable(index, reference);
    const VarSlot& slot = *variable.slot;
    // Fails both ways: an array named without brackets, and a scalar named with them.
    if (slot.IsArray() != reference.HasBrackets())
        error("Array dimensions");
    if (reference.below_base)
        error("Dimensions");
    if (reference.subscript_count != 0)
        variable.data = ElementAt(slot, reference.subscripts, reference.subscript_count);
    if (!SuffixFits(slot, reference.suffix_type))
        error("$ Different type already declared", slot.Name());
    if (variable.type == kTypeStruct && *variable.end == '.')
        return MemberOf(index, variable, {});
    return Publish(index, variable);
}

// For the profile: a lookup that found a local or a global variable.
void CountFound(bool local)
{
    if (g_option_profiling) [[unlikely]]
        ++(local ? g_perf_findvar_locals : g_perf_findvar_globals);
}

Variable Search(const Reference& reference, int mode)
{
    const SlotName name(NameAt(reference.name));
    // At level 0 there are no locals, so a local declaration there makes a global variable.
    const bool declare_local = (mode & kDeclareLocal) && g_LocalIndex > 0;

    if (const int local = FindLocal(name); local != kNoSlot) {
        if ((mode & kDeclare) && !(mode & (kDeclareLocal | kPlainRedeclared)) && g_slotrec[local]->IsArray())
            error("Cannot re dimension array");
        if (mode & (kDeclare | kDeclareLocal))
            Redeclared(name, mode, "Local");
        CountFound(true);
        return Access(local, reference);
    }
    // A local declaration ignores globals of the same name, which is how a local comes to hide
    // one.
    if (const int global = declare_local ? kNoSlot : ProbeGlobals(name).found; global != kNoSlot) {
        if (mode & kDeclare)
            Redeclared(name, mode, "Global");
        if (reference.binding)
            reference.binding->global = static_cast<int16_t>(global);
        CountFound(false);
        return Access(global, reference);
    }

    if (mode & kMustExist)
        error("Cannot find $", name.View());
    // Reports absence with null data but a valid `end`, so the caller can go on reading behind the
    // reference. g_VarIndex keeps its old value.
    if (mode & kMayBeAbsent)
        return Publish(g_VarIndex, {.end = reference.end, .whole_array = reference.empty_brackets});
    // Mere use creates only a scalar, and only while OptionExplicit is off; an array has to be
    // declared.
    if (!(mode & kDeclare) && (OptionExplicit || reference.HasBrackets()))
        error("$ is not declared", name.View());
    const int index = Create(reference, name, mode, declare_local);
    return Publish(index, WholeVariable(index, reference));
}

// The slot of the structure whose name stands before the first dot, if there is one.
int FindStructBase(std::string_view name)
{
    // "a.b.c" gives the base "a", and Lookup passes on "b.c" as the path. Dots may also belong to
    // an ordinary name, so a base that is missing or no structure is no error.
    const size_t dot = name.find('.');
    const int index = dot == std::string_view::npos ? kNoSlot : FindSlotByName(name.substr(0, dot));
    return index != kNoSlot && (g_slotrec[index]->type & kTypeStruct) ? index : kNoSlot;
}

} // namespace

uint8_t* ElementAt(const VarSlot& array, const int32_t* subscripts, int count)
{
    // ElementOf trusts the count, so the rank is checked first. The first subscript varies
    // fastest: with bounds (3,4) at base 0, element (2,1) has index 1 * 4 + 2 = 6.
    if (!HasRank(array, count))
        error("Array dimensions");
    return ElementOf(array, subscripts, count);
}

// Locals come first, as in Search, but nothing is created or published; kNoSlot means that neither
// scope has the name.
int FindSlotByName(std::string_view written)
{
    const SlotName name(written);
    const int local = FindLocal(name);
    return local != kNoSlot ? local : ProbeGlobals(name).found;
}

constinit std::array<LocalSpelling, 32> g_LocalSpellings = {};

const char* SpellLocalName(Text name, int canon)
{
    // Names whose `canon` differs by a multiple of 32 share a row, as 5 and 37 do, so the returned
    // pointer holds only until such a name is spelled. Adding one to `canon` keeps an all-zero row
    // from looking like an entry for 0.
    LocalSpelling& spelling = g_LocalSpellings[canon % g_LocalSpellings.size()];
    spelling = {.canon_plus_one = canon + 1, .bindings = SymBindGenG, .name = {}};
    std::ranges::transform(SymSpelling(name), spelling.name, common::ToUpper<char>);
    return spelling.name;
}

// Fills in neither `end` nor the size and does not call Publish; findvar_local adds the end.
Variable MakeLocalScalar(Text name, int type, bool has_suffix, bool may_name_routine)
{
    VarSlot* const slot = MakeOneScalarLocal(name, type, has_suffix, may_name_routine);
    if (!slot)
        return {};
    return {.data = &slot->value,
            .slot = slot,
            .type = static_cast<uint8_t>(slot->ValueType()),
            .found_at = g_RetiredStorage};
}

Variable findvar_local(Text text, int mode, bool name_only)
{
    const Text name = SkipSpaces(text);
    // Refusals here give an empty result and raise nothing. Lookup then takes the full path, which
    // handles the case or reports the error.
    if (!IsSymbolReference(*name) || (OptionExplicit && !(mode & kDeclare)) || (mode & kValueTypeMask & kTypeStruct))
        return {};
    const Text suffix = name + SymbolReferenceSize(*name);
    const int suffix_type = SuffixType(*suffix);
    const Text end = suffix + (suffix_type != 0);
    const bool explicit_type = mode & kTypeExplicit;
    // A bracket means an array, unless the caller wants the name alone. A suffix that conflicts
    // with the mode is left to CheckSuffix, which raises the error.
    if ((!name_only && *end == '(') || (explicit_type && suffix_type && !(mode & suffix_type)))
        return {};
    const int type = suffix_type ? suffix_type : explicit_type ? mode & kValueTypeMask : DefaultType;
    Variable local =
        MakeLocalScalar(name, type | (mode & (kTypeExplicit | kTypeConstant)), suffix_type != 0, mode & kAllowSubName);
    local.end = end;
    return local;
}

namespace {

// A scalar that the binding cache knows, found as the full path would find it; an empty Variable for anything else.
[[gnu::always_inline]] inline Variable KnownScalar(Text name)
{
    const SymbolBinding* const binding = BindingAt(name);
    const int index = binding ? BoundSlotIndex(*binding) : kNoSlot;
    if (index == kNoSlot)
        return {};
    VarSlot& slot = *g_slotrec[index];
    const Text suffix = name + SymbolReferenceSize(*name);
    const int suffix_type = SuffixType(*suffix);
    const Text end = suffix + (suffix_type != 0);
    // Brackets, arrays, structures and suffixes that do not fit go to the full path, so that its
    // checks and messages apply.
    if (*end == '(' || slot.IsArray() || (slot.type & kTypeStruct) || !SuffixFits(slot, suffix_type))
        return {};
    return Publish(index, {slot.Data(), &slot, end, static_cast<uint8_t>(slot.ValueType()), slot.size});
}

Variable Lookup(Text text, int mode)
{
    // Profiling skips the short way, which counts nothing, so that finds pass through CountFound.
    // An explicit type skips it too, because CheckSuffix has to see the mode.
    if (g_option_profiling) [[unlikely]]
        ++g_perf_findvar_calls;
    else if (!(mode & (kDeclaringModes | kTypeExplicit))) {
        if (const Variable known = KnownScalar(SkipSpaces(text)))
            return known;
    }
    if (mode & kDeclareLocal) {
        if (const Variable local = findvar_local(text, mode))
            return local;
    }
    Reference reference;
    reference.name = SkipSpaces(text);
    if (!StartsName(*reference.name))
        error("Variable name");
    reference.binding = BindingAt(reference.name);
    reference.end = SkipName(reference.name);
    reference.suffix_type = SuffixType(*reference.end);
    reference.end += reference.suffix_type != 0;
    CheckSuffix(reference, mode);

    // What a dotted name means depends on the variables of the moment, so it is never bound while TYPEs exist.
    if (g_structcnt != 0 && (!reference.binding || reference.binding->dotted)) {
        // With the binding dropped, neither the search nor a creation can record a slot for this
        // name.
        reference.binding = nullptr;
        const std::string_view name = NameAt(reference.name);
        if (const int base = FindStructBase(name); base != kNoSlot)
            return MemberOf(base, WholeVariable(base, reference), name.substr(name.find('.') + 1));
    }

    if (*reference.end == '(') {
        ReadSubscripts(reference, mode);
        if (reference.binding)
            reference.binding = BindingAt(reference.name); // a FUNCTION among them may have rebuilt the cache
    }
    // Declaring modes go to Search even when a slot is bound, since only there are redeclaration
    // and hiding decided.
    const int bound = reference.binding && !(mode & kDeclaringModes) ? BoundSlotIndex(*reference.binding) : kNoSlot;
    if (bound == kNoSlot)
        return Search(reference, mode);
    // Global slots have level 0, so any other level marks a local.
    CountFound(g_slotrec[bound]->level != 0);
    return Access(bound, reference);
}

} // namespace

// Gives an empty result while profiling, which sends the caller to a lookup that is counted.
Variable FindKnownScalar(Text text)
{
    if (g_option_profiling) [[unlikely]]
        return {};
    Variable known = KnownScalar(SkipSpaces(text));
    known.found_at = g_RetiredStorage;
    return known;
}

Variable FindVariable(Text text, int mode)
{
    Variable variable = Lookup(text, mode);
    variable.found_at = g_RetiredStorage; // behind the subscripts, which may have erased anything
    return variable;
}

Variable FindWritable(Text text, int types, int mode)
{
    const Variable variable = FindVariable(text, mode);
    // The result is tested before its slot is touched, since an absent variable has none.
    // Constants come first to get their own error, whatever `types` asks for.
    if (variable && variable.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    // `types` is a mask: kTypeNumber accepts an integer or a float. A variable found absent under
    // kMayBeAbsent ends here as well, through its null data.
    if (!variable.data || !(variable.type & types))
        StandardError(Err::InvalidVariable);
    return variable;
}

void* findvar(Text text, int mode)
{
    // Only the address is returned; null stands for a variable that kMayBeAbsent allowed to be
    // missing.
    return FindVariable(text, mode).data;
}

} // namespace fw
