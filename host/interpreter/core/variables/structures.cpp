/*
 * Builds the table of TYPEs and spreads each structure over ordinary variables.
 * DefineStructureType fills the table record by record, and a TYPE may nest only those already in
 * it, so the recursive walks over members come to an end. CreateStructVariable turns a table entry
 * into a descriptor and the variables of its members. Initialising, copying and argument binding
 * then flatten a StructRef into leaves with CollectStructLeaves and go through them by position.
 * Outside the TYPE definitions errors are left pending, so callers test ErrorPending as well as
 * the result.
 */
#include "host/interpreter/core/variables/structures.h"

#include "common/basic/struct_layout.h"
#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {
namespace {

// The error messages below spell out 32 and 16, so they have to change together with these limits.
constexpr size_t kMostTypes = 32;
constexpr size_t kMostMembers = 16;

// The map answers lookups by key; the vector beside it keeps the order of definition for the
// listing. A key has to enter and leave both together.
NameMap<StructTypeEntry> g_StructTypes;
std::vector<std::string> g_StructTypeOrder;

// For an array of structures too, the TYPE's name is in the descriptor variable's own value, not
// in an element.
std::string TypeOfDescriptor(const Variable& descriptor)
{
    return common::ToUtf8(descriptor.value.text);
}

// The descriptor "NAME{}" that the running code sees, with its level.
Variable* FindDescriptor(const std::string& name, int& level)
{
    level = FindVariableScope(name + "{}");
    return level < 0 ? nullptr : FindVariableInScope(level, name + "{}");
}

// k counts from 0 to Count() - 1; IndexOf turns it into the index that the program would write,
// and the result is the text that ends a leaf's key, such as "(3)".
std::string ElementSubscript(const ArrayShape& shape, int64_t k)
{
    return shape.Subscript(shape.IndexOf(k));
}

// Reports the pending error at the record, as the pre-scan does, and clears it.
bool ReportAt(int index, std::string_view message)
{
    // Whatever the scanner left pending gives way to the message passed in. The constant false
    // lets callers report and fail in one return.
    ClearInterpreterError();
    ReportPrescanError(index, message);
    return false;
}

bool ReportPendingAt(int index)
{
    // Has to be a copy: ReportAt clears the pending error before it uses the message, and takes
    // only a view of it.
    const std::string message = g_InterpError.message;
    return ReportAt(index, message);
}

// name [(d1 [, d2])], ... AS INTEGER | FLOAT | STRING [LENGTH n] | type
bool DefineMembers(int index, const std::string& type_key, StructTypeEntry& entry)
{
    const ScannerGuard guard(ProgramLineAt(index).text);
    std::vector<SimTypeMem> members;
    do {
        SkipBlanks();
        const size_t start = g_StatementText.position;
        SimTypeMem member{.name = ScanName()};
        // An empty name at the start leaves the list empty and gives the member name error. After
        // a comma, as in "x,", the list already has x, so the missing AS is reported instead.
        if (member.name.empty())
            break;
        member.orig = common::ToUtf8(g_StatementText.text.substr(start, g_StatementText.position - start));
        if (AcceptText("(")) {
            member.shape = {.dims = 1, .d1 = EvalInteger()};
            if (AcceptText(",")) {
                member.shape.dims = 2;
                member.shape.d2 = EvalInteger();
            }
            // The bounds are judged only after the ")" was read, so a syntax error is reported in
            // preference to a bad size.
            if (!ErrorPending() && ExpectText(")", "Expected )"))
                RaiseUnless(member.shape.IsAddressable() && member.shape.FirstExtent() > 0 &&
                            member.shape.SecondExtent() > 0,
                        "Dimensions out of bounds");
        }
        members.push_back(std::move(member));
    } while (!ErrorPending() && AcceptText(","));
    if (!ErrorPending() && members.empty())
        SetInterpreterError("Member name expected, e.g. x AS INTEGER");
    if (!ErrorPending() && !AcceptKeyword("AS"))
        SetInterpreterError("Expected AS, e.g. x AS INTEGER");
    // Starts as a float with slen 255. The FLOAT branch therefore has nothing to do, and STRING
    // without LENGTH keeps 255.
    SimTypeMem kind;
    if (!ErrorPending()) {
        if (AcceptKeyword("INTEGER")) {
            kind.type = ValueType::Integer;
        } else if (AcceptKeyword("FLOAT")) {
        } else if (AcceptKeyword("STRING")) {
            kind.type = ValueType::String;
            if (AcceptKeyword("LENGTH")) {
                const int64_t length = EvalInteger();
                // The range test comes before the cast, so the 64-bit length always fits the int.
                if (!ErrorPending() && Require(length >= 1 && length <= 255, "STRING LENGTH must be 1 to 255"))
                    kind.slen = static_cast<int>(length);
            }
        } else {
            // DefineStructureType enters the TYPE in the table before its members are read, so the
            // lookup alone would accept a TYPE inside itself; the comparison with type_key has to
            // come first.
            const std::string sub = ScanName();
            if (Require(sub != type_key, "A TYPE can't contain itself") &&
                Require(!sub.empty() && g_StructTypes.contains(sub),
                        "Structure type not found (a TYPE used inside another must be defined first)"))
                kind.sub = sub;
        }
    }
    if (!ErrorPending())
        ReportLeftoverText();
    if (ErrorPending())
        return ReportPendingAt(index);
    // Members join the entry one at a time, so the search for duplicates covers earlier records
    // and also earlier names of this one, as in "x, x AS INTEGER".
    for (SimTypeMem& member : members) {
        if (std::ranges::count(entry.members, member.name, &SimTypeMem::name))
            return ReportAt(index, "Member " + member.orig + " is in TYPE " + entry.display_name + " twice");
        // Counts names over the whole block; an array member or a nested structure is one member,
        // whatever its size.
        if (entry.members.size() >= kMostMembers)
            return ReportAt(index, "Too many members in TYPE " + entry.display_name + " (16 at most)");
        // One AS clause serves all names before it: "x, y(3) AS INTEGER" makes both integers, and
        // each keeps its own shape.
        member.type = kind.type;
        member.sub = kind.sub;
        member.slen = kind.slen;
        entry.members.push_back(std::move(member));
    }
    return true;
}

// Adds the members in the order of their definition and notes where the wanted one starts. The
// walk goes on after a match, because the returned layout has to cover the whole record.
common::StructLayout LayoutOf(const StructTypeEntry& entry, std::string_view member, int64_t* offset, int* kind)
{
    common::StructLayout layout;
    for (const SimTypeMem& m : entry.members) {
        const int64_t count = MemberSlotCount(m);
        int64_t at = 0;
        int code = 0;
        if (!m.sub.empty()) {
            const StructTypeEntry* nested = FindStructType(m.sub);
            // The nested call gets no member name, so a member of the same name further in can't
            // overwrite the offset found at this level.
            at = layout.AddStruct(nested ? LayoutOf(*nested, {}, nullptr, nullptr) : common::StructLayout(), count);
            code = kStructKindStructure;
        } else if (m.type == ValueType::String) {
            at = layout.AddString(m.slen, count);
            code = kStructKindString;
        } else {
            at = layout.AddNumber(count);
            code = m.type == ValueType::Integer ? kStructKindInteger : kStructKindFloat;
        }
        if (!member.empty() && member == m.name) {
            if (offset)
                *offset = at;
            if (kind)
                *kind = code;
        }
    }
    return layout;
}

} // namespace

// ---- The TYPE table

int64_t MemberSlotCount(const SimTypeMem& member)
{
    if (member.shape.dims == 0)
        return 1;
    // Each bound counts one more slot than its number: (9) takes 10 slots, and (3,2) takes 4 * 3 =
    // 12.
    return (member.shape.d1 + 1) * (member.shape.dims == 2 ? member.shape.d2 + 1 : 1);
}

void ClearStructureTypes()
{
    g_StructTypes.clear();
    g_StructTypeOrder.clear();
}

const StructTypeEntry* FindStructType(std::string_view key)
{
    const auto entry = g_StructTypes.find(key);
    return entry == g_StructTypes.end() ? nullptr : &entry->second;
}

bool IsStructureType(std::string_view key)
{
    return FindStructType(key) != nullptr;
}

int FindEndType(int index)
{
    for (int i = index + 1; i <= g_LineCount; ++i) {
        std::string text = common::ToUtf8(TrimSpaces(g_ProgramLines[i].text));
        // Each pass takes one blank out of a pair until no pair is left, so "End   Type" with
        // three blanks needs two passes. The comparison then wants the whole record, so nothing
        // else may stand on it.
        for (size_t at; (at = text.find("  ")) != std::string::npos;)
            text.erase(at, 1);
        if (ToUpperName(common::ToUtf16(text)) == "END TYPE")
            return i;
    }
    return 0;
}

bool DefineStructureType(int type_line, int end_line)
{
    std::string key;
    std::string display_name;
    {
        const ScannerGuard guard(ProgramLineAt(type_line).text);
        // Steps over the word TYPE itself; the next ScanName reads the name.
        ScanName();
        SkipBlanks();
        const size_t start = g_StatementText.position;
        key = ScanName();
        display_name = common::ToUtf8(g_StatementText.text.substr(start, g_StatementText.position - start));
        ReportLeftoverText();
    }
    // A missing name and text after the name get this same message, in place of the one that
    // ReportLeftoverText may have left pending.
    if (key.empty() || ErrorPending())
        return ReportAt(type_line, "Use TYPE name (then the members, then END TYPE)");
    if (g_StructTypes.contains(key))
        return ReportAt(type_line, "TYPE " + display_name + " is defined twice");
    if (g_StructTypes.size() >= kMostTypes)
        return ReportAt(type_line, "Too many TYPEs (32 at most)");
    // From here on the name counts as defined, and the loop below fills the entry in place through
    // this reference. It stops at the first record that was reported.
    StructTypeEntry& entry = g_StructTypes[key];
    entry.display_name = display_name;
    g_StructTypeOrder.push_back(key);
    for (int i = type_line + 1; i < end_line; ++i)
        if (!DefineMembers(i, key, entry))
            return false;
    if (entry.members.empty())
        return ReportAt(type_line, "TYPE " + display_name + " has no members");
    return true;
}

// An unmatched member leaves *offset and *kind as they were, so the caller has to set its own
// value for "not found" beforehand. Nothing is cached: each call walks the TYPE and the ones
// nested in it again.
int64_t LayoutStructMemory(std::string_view type_key, std::string_view member, int64_t* offset, int* kind)
{
    const StructTypeEntry* entry = FindStructType(type_key);
    if (!entry)
        return -1;
    return LayoutOf(*entry, member, offset, kind).Size();
}

int StructAlignment(std::string_view type_key)
{
    const StructTypeEntry* entry = FindStructType(type_key);
    return entry ? LayoutOf(*entry, {}, nullptr, nullptr).Alignment() : common::StructLayout::kNumberSize;
}

void ListStructureTypes()
{
    std::string only;
    // An apostrophe starts a remark, so it means LIST TYPE without a name.
    if (!AtStatementEnd() && PeekChar() != '\'') {
        only = ScanName();
        if (!Require(IsStructureType(only), "TYPE not found"))
            return;
    }
    // Output that is still held back has to appear before the listing.
    FlushPendingConsoleText();
    if (g_StructTypeOrder.empty())
        return PrintToChannel(0, "No structure types defined");
    for (const std::string& key : g_StructTypeOrder) {
        const StructTypeEntry* entry = FindStructType(key);
        if (!entry || (!only.empty() && key != only))
            continue;
        PrintToChannel(0, "TYPE " + key);
        for (const SimTypeMem& member : entry->members) {
            std::string shape;
            if (member.shape.dims > 0)
                shape = "(" + std::to_string(member.shape.d1) +
                        (member.shape.dims == 2 ? "," + std::to_string(member.shape.d2) : "") + ")";
            const std::string type = !member.sub.empty()                ? member.sub
                                     : member.type == ValueType::String ? "STRING LENGTH " + std::to_string(member.slen)
                                     : member.type == ValueType::Integer ? "INTEGER"
                                                                         : "FLOAT";
            // Offsets and sizes are printed after an apostrophe, so each line still reads as a
            // line of a TYPE block with a remark.
            int64_t offset = 0;
            LayoutStructMemory(key, member.name, &offset);
            PrintToChannel(0, "    " + member.name + shape + " AS " + type + "  ' offset=" + std::to_string(offset));
        }
        PrintToChannel(0, "END TYPE  ' size=" + std::to_string(LayoutStructMemory(key)) + " bytes");
        PrintToChannel(0, "");
    }
}

// ---- Structure variables

bool CreateStructVariable(int level, const std::string& name, const std::string& type_key, const ArrayShape& shape)
{
    // For a plain P with members X and INNER this makes "P{}", "P.X", "P.INNER{}" and the
    // variables below "P.INNER". For an array A the descriptor and the members all take the shape
    // of A, giving "A{}" and "A.X()".
    const StructTypeEntry* entry = FindStructType(type_key);
    if (!Require(entry != nullptr, "Structure type not found"))
        return false;
    Variable* descriptor = shape.dims > 0 ? DeclareArray(level, name + "{}", ValueType::String, shape)
                                          : DeclareVariable(level, name + "{}", ValueType::String);
    if (!descriptor)
        return false;
    descriptor->value.text = common::ToUtf16(type_key);
    constexpr std::string_view kNoArrayMembers =
        "Quillon can't make an array of structures whose members are arrays yet";
    for (const SimTypeMem& member : entry->members) {
        const std::string key = name + "." + member.name;
        const bool member_is_array = member.shape.dims > 0;
        // A member's variable has room for one set of subscripts: that of the member or that of
        // the structure array. With both, a key such as "A.V(3)" couldn't tell which one is meant.
        if (member_is_array && !Require(shape.dims == 0, kNoArrayMembers))
            return false;
        // V(4) in a plain P becomes "P.V()" with bounds (4), while a scalar X in an array A(3)
        // becomes "A.X()" with bounds (3). A nested structure is handed the same shape for its own
        // members.
        const ArrayShape member_shape = member_is_array ? member.shape : shape;
        bool made = false;
        if (!member.sub.empty())
            made = CreateStructVariable(level, key, member.sub, member_shape);
        else if (member_shape.dims > 0)
            made = DeclareArray(level, key + "()", member.type, member_shape) != nullptr;
        else
            made = DeclareVariable(level, key, member.type) != nullptr;
        if (!made)
            return false;
    }
    return true;
}

bool DeclareStructVariable(int level, const std::string& name, const ArrayShape& shape)
{
    const size_t start = g_StatementText.position;
    if (!AcceptKeyword("AS"))
        return false;
    const std::string type_key = ScanName();
    if (!IsStructureType(type_key)) {
        // The AS was consumed too, so going back to the start lets the caller read "AS INTEGER"
        // and the like itself.
        g_StatementText.position = start;
        return false;
    }
    // A failed creation also returns true: the statement was a structure declaration, and the
    // pending error tells the rest.
    if (!CreateStructVariable(level, name, type_key, shape) || !AcceptText("="))
        return true;
    if (!ExpectText("(", "Expected '(' for structure initialisation"))
        return true;
    const StructRef ref{
        .level = level, .name = name, .type_name = type_key, .whole_array = shape.dims > 0, .shape = shape};
    // The values form one flat list, without inner parentheses for nested structures. For an array
    // they go element by element: with indexes from 1, "A.X(1)", "A.Y(1)", "A.X(2)" and so on.
    const std::vector<StructLeaf> leaves = CollectStructLeaves(ref);
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (i > 0 && !ExpectText(",", "Not enough initialisation values"))
            return true;
        const InterpValue value = EvalExpression();
        if (ErrorPending())
            return true;
        // Stored before the next expression is evaluated, so a later value can already use an
        // earlier member, and an error halfway leaves the earlier ones set.
        SetVariableInScope(level, leaves[i].key, leaves[i].type, value);
        if (ErrorPending())
            return true;
    }
    if (Require(PeekChar() != ',', "Too many initialisation values"))
        ReadText(")", "Expected )");
    return true;
}

std::vector<StructLeaf> CollectStructLeaves(const StructRef& ref)
{
    std::vector<StructLeaf> leaves;
    if (!ref.whole_array) {
        CollectInstanceLeaves(ref.name, ref.subscript, ref.type_name, leaves);
        return leaves;
    }
    const int64_t count = ref.shape.Count();
    // Checked before the loop, as the program chooses the number of elements. A refusal gives an
    // empty list, which callers have to cope with.
    if (!CheckAllocation(count, sizeof(StructLeaf)))
        return leaves;
    for (int64_t k = 0; k < count; ++k)
        CollectInstanceLeaves(ref.name, ElementSubscript(ref.shape, k), ref.type_name, leaves);
    return leaves;
}

void CollectInstanceLeaves(const std::string& name, const std::string& subscript, std::string_view type_key,
                           std::vector<StructLeaf>& leaves)
{
    // The order depends on the TYPE and the member shapes alone, so two instances of one TYPE give
    // lists that match position by position. Copying and argument binding rely on that.
    const StructTypeEntry* entry = FindStructType(type_key);
    if (!entry)
        return;
    for (const SimTypeMem& member : entry->members) {
        const std::string key = name + "." + member.name;
        // A subscript passed in belongs to the enclosing array and goes to the end of each key.
        // Only without one is a member array spread out into its elements.
        const bool each_element = member.shape.dims > 0 && subscript.empty();
        const int64_t count = each_element ? member.shape.Count() : 1;
        for (int64_t k = 0; k < count; ++k) {
            const std::string element = each_element ? ElementSubscript(member.shape, k) : subscript;
            // For an array member IN of structures with a scalar X, P gives the key "P.IN" with
            // the element "(1)", and the nested call makes "P.IN.X(1)" of them.
            if (!member.sub.empty())
                CollectInstanceLeaves(key, element, member.sub, leaves);
            else
                leaves.push_back({key + element, member.type});
        }
    }
}

// ---- References

MemberReference ResolveMemberReference(StructRef& ref)
{
    const size_t start = g_StatementText.position;
    // For text that is no structure reference: back to the start and no error, so that the caller
    // can try another reading.
    const auto back = [start] {
        g_StatementText.position = start;
        return MemberReference::None;
    };
    SkipBlanks();
    const std::string name = ScanName();
    int level = 0;
    // A nested structure has a descriptor of its own, such as "P.INNER{}", so a dotted name is
    // found in the same way.
    const Variable* descriptor = name.empty() ? nullptr : FindDescriptor(name, level);
    if (!descriptor)
        return back();
    ref = {.level = level, .name = name, .type_name = TypeOfDescriptor(*descriptor), .shape = descriptor->Shape()};
    if (ref.shape.dims == 0)
        return MemberReference::Structure;
    // The bare name of a structure array is no reference; it takes "A()" or "A(3)".
    if (!AcceptText("("))
        return back();
    if (AcceptText(")")) {
        ref.whole_array = true;
    } else {
        ref.subscript = ScanIndexSuffix(name, ref.shape);
        if (ErrorPending())
            return MemberReference::None;
    }
    // Looks at the very next character without skipping blanks, so the dot has to follow the
    // parenthesis directly.
    if (CharCodeAt(g_StatementText.position) != '.')
        return MemberReference::Structure;
    ++g_StatementText.position;
    const std::string member = ScanName();
    if (!Require(!member.empty(), "Structure member name expected after ."))
        return MemberReference::None;
    const std::string full = name + "." + member;
    int nested_level = 0;
    // "A(3).INNER" becomes the name "A.INNER" with the subscript "(3)" kept. The shape of A still
    // holds, because CreateStructVariable gave the nested arrays the same one.
    if (const Variable* nested = FindDescriptor(full, nested_level)) {
        ref.name = full;
        ref.type_name = TypeOfDescriptor(*nested);
        return MemberReference::Structure;
    }
    // The member isn't looked up here; FindStructArrayMember reports one that doesn't exist.
    if (ref.whole_array) {
        ref.member = member;
        return MemberReference::ArrayMember;
    }
    // "A(3).X" is a scalar and no structure, so it is left for the code that reads ordinary
    // variables.
    return back();
}

bool AssignStructValue()
{
    const size_t start = g_StatementText.position;
    StructRef left;
    if (ResolveMemberReference(left) != MemberReference::Structure) {
        // An error while reading the left side counts as handled; returning false would make the
        // caller read the statement again with the error pending.
        if (ErrorPending())
            return true;
        g_StatementText.position = start;
        return false;
    }
    if (!AcceptText("=")) {
        g_StatementText.position = start;
        return false;
    }
    if (!Require(!left.whole_array, "Use STRUCT COPY to copy a whole array of structures"))
        return true;
    StructRef right;
    if (ResolveMemberReference(right) != MemberReference::Structure || right.whole_array) {
        // An error from inside the reference, such as a bad subscript, says more than this general
        // one and is kept.
        if (!ErrorPending())
            SetInterpreterError("Expected a structure (of type " + left.type_name + ") after =");
        return true;
    }
    // Nothing is copied until the end of the statement is confirmed, so stray text after the right
    // side leaves the left one unchanged.
    if (ExpectStatementEnd())
        CopyStructValue(left, right);
    return true;
}

void CopyStructValue(const StructRef& destination, const StructRef& source)
{
    // Equal TYPE names are what makes the two leaf lists pair up by position.
    if (!Require(destination.type_name == source.type_name, "Structure type mismatch"))
        return;
    const std::vector<StructLeaf> to = CollectStructLeaves(destination);
    const std::vector<StructLeaf> from = CollectStructLeaves(source);
    // Whole arrays may differ in size, and then the shorter list decides. For two scalar members,
    // 5 elements copied into 3 give lists of 10 and 6 leaves, and the first 6 are stored. The loop
    // stops at the first error and keeps what it has stored.
    for (size_t i = 0; i < std::min(to.size(), from.size()) && !ErrorPending(); ++i)
        SetVariableInScope(destination.level, to[i].key, to[i].type,
                           ReadVariableInScope(source.level, from[i].key, from[i].type));
}

VariableRef StructElementMember(const std::string& name)
{
    int level = 0;
    const Variable* descriptor = FindDescriptor(name, level);
    if (!descriptor)
        return {};
    if (!Require(descriptor->Shape().dims > 0, name + " is a structure, not an array"))
        return {};
    const ArrayShape shape = descriptor->Shape();
    if (!ExpectText("("))
        return {};
    // The subscript is kept as text, because it has to move behind the member's name: "A(3).X" is
    // the element "A.X(3)".
    const std::string element = ScanIndexSuffix(name, shape);
    if (ErrorPending())
        return {};
    if (!Require(CharCodeAt(g_StatementText.position) == '.',
                 name + element + " is a structure: use a member, e.g. " + name + element + ".name"))
        return {};
    ++g_StatementText.position;
    const std::string member = ScanName();
    const std::string full = name + "." + member;
    // The member array is looked up first so that an unknown member gets an error that names it.
    Variable* array = member.empty() ? nullptr : FindVariableInScope(level, full + "()");
    if (!array) {
        int nested_level = 0;
        // A nested structure has a descriptor but no array "A.INNER()", which tells it from a
        // misspelt member.
        SetInterpreterError(FindDescriptor(full, nested_level) ? full + " is a structure: use one of its members"
                                                               : "Unknown structure member " + member);
        return {};
    }
    return FindReferenceInScope(level, full + element);
}

Variable* FindStructArrayMember(const StructRef& ref)
{
    // ref.name is still the array's name here and ref.member the part after the dot, so "A().X"
    // looks for "A.X()".
    Variable* array = FindVariableInScope(ref.level, ref.name + "." + ref.member + "()");
    if (!Require(array != nullptr, "Member not found in structure") ||
        !Require(ref.shape.dims == 1, "Expected a one-dimensional structure array"))
        return nullptr;
    return array;
}

std::optional<StructRef> ScanStructArgument()
{
    const size_t start = g_StatementText.position;
    StructRef ref;
    // The reference has to be the whole argument. When anything else follows, it is part of an
    // expression and the position goes back for that.
    if (ResolveMemberReference(ref) == MemberReference::Structure &&
        (PeekChar() == ',' || PeekChar() == ')' || AtStatementEnd()))
        return ref;
    if (!ErrorPending())
        g_StatementText.position = start;
    return {};
}

void BindStructArgument(int level, const Parameter& parameter, const CallArgument* argument, const std::string& routine,
                        size_t index)
{
    // The index counts from 0, the messages from 1.
    const std::string n = std::to_string(index + 1);
    const std::string& type_key = parameter.structure_type;
    if (!argument) {
        // A structure left out of the call becomes a fresh one that is bound to nothing. An array
        // can't be made up like this, since its shape comes from the caller.
        if (Require(!parameter.is_array, "Argument " + n + " of " + routine + " (a structure array) is missing"))
            CreateStructVariable(level, parameter.name, type_key, {});
        return;
    }
    if (!Require(argument->structure.has_value(),
                 "Argument " + n + " of " + routine + " must be a structure (" + type_key + ")"))
        return;
    const StructRef& caller = *argument->structure;
    // A StructRef holds names and a level, not pointers, so the caller's descriptor is looked up
    // again before use.
    if (!Require(FindVariableInScope(caller.level, caller.name + "{}") != nullptr, "Expected a structure variable") ||
        !Require(type_key == caller.type_name,
                 "Structure type mismatch: argument " + n + " of " + routine + " must be " + type_key) ||
        !Require(!parameter.is_array || caller.whole_array,
                 "Argument " + n + " of " + routine + " must be a structure array, e.g. name()") ||
        !Require(parameter.is_array || !caller.whole_array,
                 "Argument " + n + " of " + routine + " is a whole array: pass one element, e.g. name(1)"))
        return;
    // The caller's bounds carry over to an array parameter. A single element becomes a plain
    // structure: for the argument A(3), the leaf "Q.X" of the parameter Q pairs with "A.X(3)".
    const ArrayShape shape = parameter.is_array ? caller.shape : ArrayShape();
    if (!CreateStructVariable(level, parameter.name, type_key, shape))
        return;
    const StructRef own{.level = level,
                        .name = parameter.name,
                        .type_name = type_key,
                        .whole_array = parameter.is_array,
                        .shape = shape};
    const std::vector<StructLeaf> to = CollectStructLeaves(own);
    const std::vector<StructLeaf> from = CollectStructLeaves(caller);
    for (size_t i = 0; i < std::min(to.size(), from.size()) && !ErrorPending(); ++i) {
        const InterpValue value = ReadVariableInScope(caller.level, from[i].key, from[i].type);
        // A binding needs a variable on both sides, so a caller's leaf that has none yet is first
        // stored with the value just read.
        if (!FindReferenceInScope(caller.level, from[i].key))
            SetVariableInScope(caller.level, from[i].key, from[i].type, value);
        SetVariableInScope(level, to[i].key, to[i].type, value);
        // The parameter's leaf is a variable of its own that starts with a copy of the value; the
        // entry in bindings, parameter first, is what ties it to the caller's. Both references are
        // looked up only after the stores above, when the variables exist.
        const VariableRef parameter_leaf = FindReferenceInScope(level, to[i].key);
        const VariableRef caller_leaf = FindReferenceInScope(caller.level, from[i].key);
        if (parameter_leaf && caller_leaf)
            g_ScopeTable[level].bindings.push_back({parameter_leaf, caller_leaf});
    }
}

} // namespace host
