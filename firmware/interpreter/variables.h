// The variable table: scalars, arrays, strings, structures and constants, global and local.
//
//     const Variable target = FindWritable(args[2]);
//     target.SetNumber(reading);
//
// Locals fill the first `maxlocalvars` slots like a stack; the rest is a hash table of globals.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kMinSlotShare = 32; // OPTION LOCAL VARIABLES leaves at least this many of each kind
#ifdef QUILLON_EDITION                   // the edition's own: code built once for every edition cannot see it
inline constexpr int kVariableSlots = kEdition.variable_slots;
inline constexpr int kMaxLocalSlots = kVariableSlots - kMinSlotShare;
#endif

inline constexpr int kMaxDimensions = 5;
inline constexpr int kSlotNameSize = 32;

// Beside the value type, in a slot's type and in the low byte of a lookup mode.
inline constexpr int kTypeReference = 0x08; // the storage belongs to another variable
inline constexpr int kTypeExplicit = 0x10;  // declared with a type word, so no suffix is needed
inline constexpr int kTypeConstant = 0x20;
inline constexpr int kTypeErased = 0x40;

// A slot's flags.
inline constexpr uint8_t kSlotHasSuffix = 0x80;
inline constexpr uint8_t kSlotIsStatic = 0x40; // the hidden global behind a STATIC variable

// In `dims`, where 0 ends the list.
inline constexpr int32_t kBoundZero = -2;
inline constexpr int32_t kBoundUnsized = -1; // declared with empty brackets

extern int g_OptionBase;
extern int DefaultType; // of names without a suffix; 0 under OPTION DEFAULT NONE
extern bool OptionExplicit;
extern bool g_DimUsed;   // an array has been declared, so OPTION BASE is fixed
extern int g_LocalIndex; // the SUB level, 0 in the main program

// Programs read this layout through PEEK(VARHEADER).
struct VarSlot {
    char name[kSlotNameSize]; // upper case, without the suffix; unterminated at full length, empty in a free slot
    uint8_t type;
    uint8_t level; // the SUB level that owns a local; 0 for a global
    uint8_t size;  // a string's longest length, or a structure's TYPE
    uint8_t flags;
    int32_t dims[kMaxDimensions]; // upper bounds; a short string keeps its characters in the last four
    union {
        int64_t i;
        double f;
        uint8_t* p; // strings, arrays, structures and references
    } value;

    static constexpr int kInlineStringLength = 15;

    std::string_view Name() const { return {name, name[kSlotNameSize - 1] ? kSlotNameSize : __builtin_strlen(name)}; }
    bool InUse() const { return name[0] != 0 && type != kTypeErased; }
    int ValueType() const { return type & kValueTypeMask; }
    bool IsConstant() const { return type & kTypeConstant; }
    bool IsReference() const { return type & kTypeReference; }
    bool IsArray() const { return dims[0] != 0; }
    bool HasStorage() const { return IsArray() || (type & (kTypeString | kTypeStruct)); } // of its own, or shared

    int Rank() const; // 0 for a scalar
    int UpperBound(int dimension) const { return dims[dimension] < 0 ? 0 : dims[dimension]; }
    int Extent(int dimension) const { return UpperBound(dimension) + 1 - g_OptionBase; }
    int ElementCount() const; // 1 for a scalar; the first subscript varies fastest
    int ElementSize() const;  // in bytes

    // The value, the string, the structure or the first element.
    void* Data() { return IsArray() || (type & (kTypeString | kTypeStruct | kTypeReference)) ? value.p : Scalar(); }
    uint8_t* InlineString() { return reinterpret_cast<uint8_t*>(&dims[1]); }
    const uint8_t* InlineString() const { return reinterpret_cast<const uint8_t*>(&dims[1]); }

    // Gives back the heap block that the slot owns, if any, before its value is pointed elsewhere.
    void ReleaseStorage();
    bool OwnsBlock() const;

private:
    uint8_t* Scalar() { return reinterpret_cast<uint8_t*>(&value); }
};
static_assert(sizeof(VarSlot) == 64 && offsetof(VarSlot, type) == 32 && offsetof(VarSlot, dims) == 36 &&
              offsetof(VarSlot, value) == 56);

// Lookup modes. The low byte is the type of a variable to be made; it counts when it has kTypeExplicit.
inline constexpr int kFindOrCreate = 0;
inline constexpr int kMustExist = 0x0200;       // else "Cannot find $"
inline constexpr int kMayBeAbsent = 0x0400;     // else null, and nothing is made
inline constexpr int kDeclare = 0x0800;         // an existing variable is an error
inline constexpr int kDeclareLocal = 0x1000;    // at the current SUB level
inline constexpr int kWholeArray = 0x2000;      // name() is allowed
inline constexpr int kAllowSubName = 0x4000;    // the result variable of a FUNCTION
inline constexpr int kPlainRedeclared = 0x8000; // "$ already declared", without "Local" or "Global"

// Counts the globals whose storage ERASE and REDIM have taken, so that work which holds a variable's address while it
// evaluates more can tell when it must look again.
extern uint32_t g_RetiredStorage;

// What a reference named.
// One made without a lookup is absent.
struct Variable {
    void* data = nullptr;     // the value, string, element, member or first element; null when absent
    VarSlot* slot = nullptr;  // of the whole variable
    Text end = nullptr;       // behind the reference
    uint8_t type = 0;         // the value type at `data`
    uint8_t size = 0;         // there: a string's longest length, or a structure's TYPE
    bool is_member = false;   // of a structure
    bool whole_array = false; // written with empty brackets
    uint32_t found_at = 0;    // g_RetiredStorage as it was looked up

    explicit operator bool() const { return slot != nullptr; }
    bool IsNumber() const { return type & kTypeNumber; }
    bool IsInteger() const { return type == kTypeInteger; }
    bool IsFloat() const { return type == kTypeFloat; }
    bool IsString() const { return type == kTypeString; }

    int64_t& Integer() const { return *static_cast<int64_t*>(data); }
    double& Float() const { return *static_cast<double*>(data); }
    uint8_t* String() const { return static_cast<uint8_t*>(data); }

    Value Get() const;

    // "The variable no longer exists" when a FUNCTION has erased it since it was found, and its storage may belong to
    // another variable.
    void RequireStillHeld() const;

    // These assign as LET does: numbers convert, and a wrong kind or a string that is too long is an error. They make
    // sure of the variable first.
    void Set(Value value) const;
    void SetInteger(int64_t number) const { Set(Value::Integer(number)); }
    void SetNumber(double number) const { Set(Value::Float(number)); }
    void SetString(std::string_view characters) const;
};

// Finds or makes the variable that the text names, evaluating its subscripts.
Variable FindVariable(Text text, int mode = kFindOrCreate);

// FindVariable(text, 0) for a scalar that the binding cache knows; an empty Variable where the full path must look (or
// count the lookup).
Variable FindKnownScalar(Text text);

// The short way to declare a LOCAL, parameter or FUNCTION result that is a numeric scalar named by a symbol
// reference, with all that FindVariable would do; an empty Variable where only the full path can tell. With
// `name_only`, what follows the name is not read: it is no bracket of the name's (a FUNCTION's result is named by the
// definition, before its parameters).
Variable findvar_local(Text text, int mode, bool name_only = false);

// Its own part, for a name whose suffix and type have been read: makes the local named by the symbol reference at
// `name` with the type bits `type` (a numeric value type, with kTypeExplicit and kTypeConstant as declared).
// `may_name_routine` for a FUNCTION's result. Variable::end is left unset.
Variable MakeLocalScalar(Text name, int type, bool has_suffix, bool may_name_routine);

// The same for a destination: "Cannot change a constant", and "Invalid variable" unless its type is among `types`.
Variable FindWritable(Text text, int types = kTypeNumber, int mode = kFindOrCreate);

// The same, giving only Variable::data.
void* findvar(Text text, int mode = kFindOrCreate);

// Left by each lookup.
extern int g_VarIndex;           // the slot
extern bool emptyarray;          // the reference had empty brackets
extern int g_StructMemberType;   // 0 unless it named a member
extern int g_StructMemberOffset; // of that member within its element
extern int g_StructMemberSize;   // its longest length or TYPE

extern int g_StructArg; // the TYPE of a structure about to be declared; -1 when none was named

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// Never null: unused entries share an empty record.
extern std::array<VarSlot*, kVariableSlots> g_slotrec;
inline VarSlot& LastSlot()
{
    return *g_slotrec[g_VarIndex];
}
#endif

// The slot of the variable with this upper-case name as the running code sees it, or -1.
int FindSlotByName(std::string_view name);

// Whether data of the variable last found outlives the running SUB, as a buffer for interrupts or DMA must.
bool IsGlobalData(const void* address);
void RequireGlobal(const void* address); // "Must be a global variable"

// Removes a global ("Cannot find $"); a suffix or brackets behind the name are ignored. Returns its storage, which
// stays allocated with `keep`.
void* erase(std::string_view name, bool keep);

// Gives back a global's storage, as ERASE and REDIM do, without leaving a parameter or a loop that points into it.
// "$ in use for $" while a feature of lent_storage.h uses it.
void ReleaseGlobalStorage(VarSlot& global);

// "$ in use for $" when a feature of lent_storage.h uses the storage of any global, before CLEAR takes them all.
void RequireNoGlobalLent();

// Whether `data`, found in the variable of this slot, still lies in that variable's storage.
bool StillHolds(VarSlot& slot, const void* data);

// Above level 0: removes the locals and loops of that level and deeper. At level 0: removes every variable and empties
// the FOR, DO and GOSUB stacks; storage in PSRAM is freed only with `all`.
void ClearVars(int level, bool all = true);

// OPTION LOCAL VARIABLES n
void cmd_localvars(Text arguments);
void ResetVariableSplit(); // clears all variables first

extern int maxlocalvars;
extern int maxglobalvars;
extern int g_Globalvarcnt;
extern int g_Localvarcnt;
extern int g_localpeak;
inline int VariableCount()
{
    return g_Globalvarcnt + g_Localvarcnt;
}

} // namespace fw

#pragma GCC visibility pop
