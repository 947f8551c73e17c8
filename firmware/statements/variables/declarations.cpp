// DIM, LOCAL, STATIC, CONST and ERASE.

#include "firmware/interpreter/declarations.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/local_lists.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

// Turns the text of a declaring statement into variable slots and fills in their first values.
// cmd_dim tries two short ways for plain LOCAL names, then splits the list, and each Declaration
// separates name with bounds, type and initialiser before FindVariable makes the slot. A STATIC
// lives in a global slot under a hidden name built from the running routine, and a local reference
// to it is linked at each execution. The structure type travels beside the type flags in the
// global g_StructArg, which has to be set just before a lookup and saved before other code
// overwrites it.
constexpr int kMaxListItems = 75;
constexpr int kMaxStaticNameLength = 63;

Arguments SplitDeclarationList(Text text)
{
    Arguments list(text, kMaxListItems);
    // Zero is even, so an empty list is refused here too.
    if (list.items() % 2 == 0)
        SyntaxError();
    return list;
}

// The first AS or "=" outside brackets and strings, or the end of the item.
Text EndOfClause(Text p)
{
    // Brackets and strings are stepped over whole, so an "=" inside a bound or a literal does not
    // end the clause.
    while (!AtStatementEnd(p) && *p != tokenAS && *p != tokenEQUAL) {
        if (*p == '"')
            p = SkipStringLiteral(p);
        else
            p = (OpensBracket(*p) ? getclosebracket(p) : p) + 1;
    }
    return p;
}

// name [(bounds)] [LENGTH n] [AS type [LENGTH n]] [= initialiser]
class Declaration {
public:
    // Rewrites both spellings of a string length into one: `s AS STRING LENGTH 10 = "x"` leaves
    // `s`, spaces and `LENGTH 10` in name_, as if `s LENGTH 10` had been written, and the
    // initialiser at `"x"`. A type given for the list and again after AS is an error.
    Declaration(Text item, int list_type, int list_struct_type) : type_(list_type), struct_type_(list_struct_type)
    {
        Text p = EndOfClause(skipvar(item));
        uint8_t* end = std::copy(item, p, name_);
        if (*p == tokenAS) {
            if (list_type & kTypeExplicit)
                error("Type specified twice");
            const Text rest = CheckIfTypeSpecified(SkipSpaces(p + 1), &type_, false);
            // Saved at once, because the next type lookup overwrites the global.
            struct_type_ = g_StructArg;
            p = EndOfClause(rest);
            if ((type_ & kTypeString) && checkstring(rest, "LENGTH")) {
                *end++ = ' ';
                end = std::copy(rest, p, end);
            }
        }
        *end = 0;
        initialiser_ = *p == tokenEQUAL ? SkipSpaces(p + 1) : nullptr;
    }

    Text name() const { return name_; }

    // Makes the variable under this name, which is the declaration's own or a STATIC's hidden one.
    VarSlot& Declare(Text name, int mode) const;
    void Initialise(VarSlot& slot) const;

private:
    uint8_t name_[kLineBufferSize + 1]; // with the bounds and the length
    int type_;
    int struct_type_;
    // Points into the statement's own text, so that text must outlive the declaration; null
    // without an "=".
    Text initialiser_;
};

// Evaluates one value into `destination`, and moves `p` behind it.
void SetValue(Text& p, int type, int length_limit, uint8_t* destination)
{
    const Value value = evaluate(p, type);
    if (type == kTypeString) {
        StoreString(destination, StringView(value.s), length_limit);
        ClearSpecificTempMemory(value.s); // a long list would use up the temporary blocks
    } else {
        std::memcpy(destination, &value.i, sizeof value.i);
    }
}

// `p` is at the opening bracket.
void InitialiseArray(Text p, VarSlot& array)
{
    const int count = array.ElementCount();
    for (int index = 0; index < count; ++index) {
        SetValue(++p, array.ValueType(), array.size, array.value.p + index * array.ElementSize());
        if (*p != (index + 1 < count ? ',' : ')'))
            error("Number of initialising values");
    }
}

// `p` is shared by successive calls, so values form one flat list across members and structures. A
// comma is consumed but a closing bracket is left in place: the next value wanted then fails as
// missing, and after the last one the caller finds its end.
void InitialiseMember(Text& p, const TypeMember& member, uint8_t* element)
{
    for (int index = 0; index < member.ElementCount(); ++index) {
        p = SkipSpaces(p);
        if (*p == ')' || *p == 0)
            error("Not enough initialisation values");
        if (member.type == kTypeStruct)
            error("Unsupported member type in initialisation");
        SetValue(p, member.type, member.size, element + member.offset + index * member.ElementSize());
        if (*p == ',')
            ++p;
        else if (*p != ')')
            error("Expected ',' or ')' in structure initialisation");
    }
}

void InitialiseStructures(Text p, VarSlot& variable)
{
    if (*p++ != '(')
        error("Expected '(' for structure initialisation");
    // For a structure variable, `size` holds the index of its type, not a byte count. Two
    // structures with one number and a two-element array each take six values.
    const TypeDefinition& type = StructType(variable.size);
    for (int index = 0; index < variable.ElementCount(); ++index) {
        for (const TypeMember& member : type)
            InitialiseMember(p, member, variable.value.p + index * type.Size());
    }
    if (*SkipSpaces(p) != ')')
        error("Expected ')' at end of structure initialisation");
}

VarSlot& Declaration::Declare(Text name, int mode) const
{
    return DeclareVariable(name, type_, struct_type_, mode);
}

void Declaration::Initialise(VarSlot& slot) const
{
    Text p = initialiser_;
    if (!p)
        return;
    // Structures are tested first, so a single one and an array of them both take the bracketed
    // flat list.
    if (slot.ValueType() == kTypeStruct)
        InitialiseStructures(p, slot);
    else if (slot.IsArray() && *p == '(')
        InitialiseArray(p, slot);
    else
        SetValue(p, slot.ValueType(), slot.size, static_cast<uint8_t*>(slot.Data()));
}

// The initialiser runs only when the hidden global is made, at the first call.
void DeclareStatic(const Declaration& declaration)
{
    const Text hidden_name = StaticVarName(declaration.name());
    const int index = FindSlotByName(TextView(hidden_name, SkipName(hidden_name)));
    // Mode 0 leaves out kDeclareLocal, so the slot does not belong to the routine's local level
    // and is found again at the next call.
    VarSlot& global = index >= 0 ? *g_slotrec[index] : declaration.Declare(hidden_name, 0);
    ClearSpecificTempMemory(hidden_name);
    if (index < 0) {
        global.flags |= kSlotIsStatic;
        declaration.Initialise(global);
    }
    // Linked on every execution, and after the initialiser, which therefore cannot see the new
    // local name.
    StaticLink(declaration.name(), global);
}

// Empty outside a SUB or FUNCTION.
std::string_view RunningRoutine()
{
    // Searches from the innermost frame outwards, passing over entries that are null, so the
    // nearest named routine wins.
    for (int frame = gosubindex - 1; frame >= 0; --frame) {
        if (substack[frame])
            return NameAt(SkipSpaces(substack[frame] + kCommandTokenSize));
    }
    return {};
}

// ROUTINE, the separator and NAME, in capitals, at `hidden`; returns the end.
uint8_t* WriteStaticName(std::string_view routine, std::string_view name, uint8_t* hidden)
{
    uint8_t* end = std::ranges::transform(routine, hidden, common::ToUpper<char>).out;
    *end++ = kStaticSeparator;
    return std::ranges::transform(name, end, common::ToUpper<char>).out;
}

// name = expression
void DeclareConstant(Text item)
{
    const Text equals = SkipSpaces(skipvar(item));
    if (*equals != tokenEQUAL)
        SyntaxError();
    // Evaluated before the name is looked up, because the value supplies the constant's type.
    const Value value = DoExpression(equals + 1);
    if (!value.IsNumber() && !value.IsString())
        error("Invalid constant");

    const int scope = g_LocalIndex > 0 ? kDeclareLocal : 0;
    const Variable constant = FindVariable(item, value.type | kTypeExplicit | kTypeConstant | kDeclare | scope);
    VarSlot& slot = *constant.slot;
    // Refuses a slot that comes back as an array or with a type other than the value's.
    if (slot.IsArray() || constant.type != value.type)
        error("Invalid constant");
    if (!value.IsString()) {
        slot.value.i = value.i;
        return;
    }
    // The first byte of a string is its length. A short one moves into the slot itself, and the
    // old storage must be released before value.p is redirected; a longer one stays in the storage
    // that came with the slot.
    if (value.s[0] <= VarSlot::kInlineStringLength) {
        slot.ReleaseStorage();
        slot.value.p = slot.InlineString();
        slot.size = VarSlot::kInlineStringLength;
    }
    Mstrcpy(slot.value.p, value.s);
}

} // namespace

// Returns the text behind the type, or the unchanged text when the default is allowed. g_StructArg
// is set on every path: the structure's index, or -1 for any other type.
Text CheckIfTypeSpecified(Text text, int* type, bool allow_default)
{
    static constexpr KeywordValue<int> kTypeWords[] = {
        {"INTEGER", kTypeInteger}, {"STRING", kTypeString}, {"FLOAT", kTypeFloat}};
    g_StructArg = -1;
    if (const auto* word = MatchKeyword(text, kTypeWords)) {
        *type = word->value | kTypeExplicit;
        return text;
    }
    g_StructArg = FindStructType(SkipSpaces(text));
    if (g_StructArg >= 0) {
        *type = kTypeStruct | kTypeExplicit;
        return SkipSpaces(SkipName(SkipSpaces(text)));
    }
    if (!allow_default)
        error("Variable type");
    *type = DefaultType;
    return text;
}

// Keeps what follows the name, such as suffix, bounds and length, behind the hidden name, so the
// global is declared with the same shape. A routine name of 40 characters leaves 22 for the
// variable: 40 + 1 + 22 = 63. The result is temporary memory, which DeclareStatic releases.
Text StaticVarName(Text variable)
{
    const std::string_view routine = RunningRoutine();
    if (routine.empty())
        error("Invalid here");
    const std::string_view name = NameAt(variable);
    const std::string_view rest = TextView(SkipName(variable));
    if (routine.size() + 1 + name.size() > kMaxStaticNameLength)
        error("Variable name too long");

    auto* hidden = GetTempArray<uint8_t>(kMaxStaticNameLength + rest.size() + 1);
    std::ranges::copy(rest, WriteStaticName(routine, name, hidden));
    return hidden;
}

// Only looks up and never creates. A name too long for StaticVarName cannot exist, so it gives
// null here instead of an error.
VarSlot* ExistingStatic(Text variable)
{
    const std::string_view routine = RunningRoutine();
    const std::string_view name = NameAt(variable);
    if (routine.empty() || routine.size() + 1 + name.size() > kMaxStaticNameLength)
        return nullptr;
    uint8_t hidden[kMaxStaticNameLength + 1];
    *WriteStaticName(routine, name, hidden) = 0;
    const int index = FindSlotByName(TextView(hidden, SkipName(hidden)));
    return index >= 0 ? g_slotrec[index] : nullptr;
}

VarSlot& DeclareVariable(Text name, int type, int struct_type, int mode)
{
    // FindVariable takes the structure type through this global, not as an argument.
    g_StructArg = struct_type;
    VarSlot& slot = *FindVariable(name, type | kDeclare | kPlainRedeclared | mode).slot;
    if (slot.dims[0] == kBoundUnsized)
        error("Array dimensions");
    if (slot.IsArray())
        g_DimUsed = true;
    return slot;
}

// Makes a local slot that borrows the global's data, bounds and size. Assignments through the
// local name thus survive the routine's return.
void StaticLink(Text variable, VarSlot& global)
{
    // Without its bounds, so that no array is allocated only to be given back.
    uint8_t name[kLineBufferSize];
    const Text end = SkipName(variable);
    *std::copy(variable, end + IsTypeSuffix(*end), name) = 0;

    g_StructArg = global.size;
    const int mode = global.ValueType() | kTypeExplicit | kDeclare | kDeclareLocal | kPlainRedeclared;
    VarSlot& link = *FindVariable(name, mode).slot;
    ShareStorage(link, global.Data(), global);
    link.type = global.type | kTypeReference;
}

Variable SystemVariable(const char* name_with_suffix)
{
    const Text name = AsText(name_with_suffix);
    if (const Variable existing = FindVariable(name, kMayBeAbsent))
        return existing;
    return FindVariable(name, SuffixType(*SkipName(name)) | kTypeExplicit | kDeclare);
}

// The reference gives up its own storage before the pointer is replaced. `data` remains the
// property of its owner, which must outlive the reference.
void ShareStorage(VarSlot& reference, void* data, const VarSlot& shape)
{
    reference.ReleaseStorage();
    reference.type |= kTypeReference;
    reference.value.p = static_cast<uint8_t*>(data);
    reference.size = shape.size;
    std::memmove(reference.dims, shape.dims, sizeof shape.dims);
}

namespace {

// LOCAL name, ... where each name is a symbol reference with at most a suffix: the number of names, or 0 for any other
// list.
int PlainLocalCount(Text p)
{
    int count = 0;
    for (;; p = SkipSpaces(p + 1)) {
        if (!IsSymbolReference(*p))
            return 0;
        p += SymbolReferenceSize(*p);
        p = SkipSpaces(p + IsTypeSuffix(*p));
        ++count;
        if (*p != ',')
            return AtStatementEnd(p) ? count : 0;
    }
}

// `declared` counts names made from the front, where cmd_dim resumes; `all` means nothing is left
// to do.
struct PlainLocals {
    int declared = 0;
    bool all = false;
};

// Declares the plain names of a LOCAL the variable table's short way, from the first on, while it can: those that are
// left need the full path. A name of a TYPE could start a list of structures, so with TYPEs there are none.
PlainLocals DeclarePlainLocals(Text p)
{
    const int count = g_structcnt == 0 ? PlainLocalCount(p) : 0;
    g_StructArg = -1;
    PlainLocals plain;
    for (; plain.declared < count; ++plain.declared, p = SkipSpaces(p + 1)) {
        if (!findvar_local(p, DefaultType | kDeclare | kPlainRedeclared | kDeclareLocal))
            return plain;
        p = SkipName(p);
        p = SkipSpaces(p + IsTypeSuffix(*p));
    }
    plain.all = count != 0;
    return plain;
}

} // namespace

// DIM | LOCAL | STATIC [AS] [type] declaration, ...
void cmd_dim()
{
    const int command = cmdtoken;
    if (command == cmdLOCAL && g_LocalIndex > 0) {
        // A level that a frame made stays one frame's where this makes its locals the short way.
        const LevelFrame* here = nullptr;
        // Frame and count are read before MakeLocalList adds to the locals, so the note can tell
        // where the new ones begin.
        const uint32_t frame = SymFrameHere(here);
        const int from = g_Localvarcnt;
        if (MakeLocalList(cmdline)) {
            if (frame != 0)
                SymNoteFrameGrown(frame, from, cmdline);
            return;
        }
    }
    const PlainLocals plain = command == cmdLOCAL && g_LocalIndex > 0 ? DeclarePlainLocals(cmdline) : PlainLocals{};
    if (plain.all)
        return;
    int type = 0;
    const Text list_text = CheckIfTypeSpecified(*cmdline == tokenAS ? cmdline + 1 : cmdline, &type, true);
    // Kept for the whole list, since an item with its own AS type changes g_StructArg.
    const int struct_type = g_StructArg;
    const Arguments list = SplitDeclarationList(list_text);

    // Each item is declared and initialised before the next is parsed, so `DIM a = 2, b = a + 1`
    // gives b the value 3.
    for (int i = plain.declared; i < list.size(); ++i) {
        const Declaration declaration(list[i], type, struct_type);
        if (command != cmdDIM && g_LocalIndex == 0)
            error("Invalid here");
        if (command == cmdSTATIC)
            DeclareStatic(declaration);
        else
            declaration.Initialise(declaration.Declare(declaration.name(), command == cmdLOCAL ? kDeclareLocal : 0));
    }
}

// CONST name = expression, ...
void cmd_const()
{
    const Arguments list = SplitDeclarationList(cmdline);
    for (int i = 0; i < list.size(); ++i)
        DeclareConstant(list[i]);
}

// ERASE name, ...
void cmd_erase()
{
    const Arguments names(cmdline, 1, kMaxListItems);
    for (int i = 0; i < names.size(); ++i) {
        // Checked item by item, so names ahead of a refused one are already erased.
        if (IsToken(*names[i]))
            error("You can't erase an in-built function");
        erase(TextView(names[i]), false);
    }
}

} // namespace fw
