// The stored form of the compiled stream. All fields are little-endian; records are only 2-byte aligned, so every
// field wider than a byte is read and written with memcpy.
//
//     area:    header (56) | body CRC (32) | erased to 256 | statement map | block index | records
//     body:    from the statement map to the end of the records, in flash; the header's own CRC does not cover it
//     map:     {32-bit statement key, 32-bit area offset of its record} per statement, in walk order
//     index:   16-bit first map entry of each 32-byte block of the images
//     record:  flags (16) | key (32) | kind (8) | command offset (8) | [command (16)] | arguments (8) | end (8)
//              | [code words (16) | code block]
//     code:    bindings n | generation (32) | n x {symbol word, use word} | [pad] | cache 4n bytes | operations
//
// A statement key is the statement's offset from the start of its image, with bit 31 for the library.
#pragma once

#include <cstdint>
#include <cstring>

#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/text.h"

namespace fw::stream {

inline constexpr char kMagic[4] = {'R', 'B', '0', '1'};
inline constexpr uint16_t kFormat = 45;
inline constexpr uint16_t kHeaderSize = 56;
inline constexpr uint32_t kBodyCrcOffset = kHeaderSize;
inline constexpr uint32_t kMapOffset = 256;
inline constexpr uint32_t kLibraryKey = 0x80000000;
inline constexpr int kBlockShift = 5;

struct StreamHeader {
    char magic[4];
    uint16_t format;
    uint16_t header_length;
    uint32_t build_id;
    uint32_t program_crc;
    uint32_t library_crc;
    uint32_t entries;
    uint32_t records_offset;
    uint32_t records_length;
    uint32_t map_offset;
    uint32_t map_length;
    uint32_t tab_offset;
    uint32_t RBNbProg;       // block-index entries of the program image
    uint32_t RBNTab;         // all block-index entries
    uint32_t header_crc;     // of the 52 bytes before it
};
static_assert(sizeof(StreamHeader) == kHeaderSize);
inline constexpr int kReuseBytes = 20; // magic to library CRC

enum RecordType : uint8_t { kStatementRecord = 1, kEndRecord = 4 };
inline constexpr uint16_t kStartsLine = 0x100;
inline constexpr uint16_t kHasCode = 0x200;
inline constexpr uint16_t kInlinePart = 0x400;

enum RecordKind : uint8_t { kCommandKind = 2, kSubCallKind = 3 };

inline constexpr int kEndRecordSize = 6;
inline constexpr int kMaxBindings = 12;
inline constexpr int kMaxCodeWords = 160;
inline constexpr int kMaxStackDepth = 16;

// Binding entries.
inline constexpr uint16_t kSymbolIdMask = 0x0FFF;
inline constexpr int kNamedTypeShift = 12; // 1 FLOAT, 2 INTEGER, 3 STRING
inline constexpr uint16_t kSymbolInLibrary = 0x4000;
inline constexpr uint16_t kSymbolWritten = 0x8000;
inline constexpr uint16_t kUseArray = 0x100;
inline constexpr uint16_t kUseSlot = 0x800; // the variable's slot, to be passed by reference
inline constexpr uint16_t kUseConstant = 0x400; // a constant, whose value is passed where a variable would be itself

// The high byte of a code block's binding count.
inline constexpr uint16_t kCodeCalls = 0x100; // its code calls a FUNCTION, which runs other records meanwhile

// The operations. The low byte of a word is the operation, the high byte its operand S. The compiler knows the type
// of every value, so each operation works on one kind of number and the stack holds bare 8-byte values.
enum class Op : uint8_t {
    End = 0,             // the statement is done: go on with the next record
    Load = 1,            // push the value of binding S
    Store = 2,           // pop into binding S, already of its type
    Constant = 3,        // push the 8 bytes that follow; S is their type
    ToFloat = 4,         // top: integer to float
    ToInteger = 5,       // top: float to integer, as the evaluator converts
    SecondToFloat = 6,   // the value below the top, likewise
    SecondToInteger = 7, //
    ShadowValue = 8,     // SHADOW: the text at statement + S must give the value on top; word: its type
    AddFloat = 9,        // pop 2, push second + top; the float ones raise "Overflow" at +infinity as the evaluator does
    AddInteger = 10,
    SubtractFloat = 11,
    SubtractInteger = 12,
    MultiplyFloat = 13,
    MultiplyInteger = 14,
    FloatOperator = 15,   // second (the operator whose token is S) top, both floats: "/" and "^"
    IntegerOperator = 16, // the same for integers: MOD, "\", "<<" and ">>"
    NegateFloat = 17,
    NegateInteger = 18,
    NotFloat = 19,
    NotInteger = 20,
    Invert = 21,          // bitwise complement of an integer
    JumpIfZeroFloat = 22, // pop; when it is zero skip the number of words that follows
    JumpIfZeroInteger = 23,
    Jump = 24,        // skip the number of words that follows
    Goto = 25,        // leave at the statement key that follows
    ShadowCond = 26,  // SHADOW: the condition at statement + S must have the truth of the top; word: its type
    ForPush = 27,     // FOR: make room for binding S's loop
    ForStart = 28,    // FOR: pop limit and step, push the loop or skip it; key of the NEXT token follows
    DoPush = 29,      // DO: S the offset of its test or 0; words: 1 for UNTIL, key of the LOOP token
    DoTest = 30,      // DO: S bit 0, pop the condition (bit 1: a float); true pushes the loop, false leaves
    LoopFind = 31,    // LOOP: find its DO entry, else fall back
    LoopDecide = 32,  // LOOP: S bits below
    ShadowCondAt = 33, // SHADOW: as ShadowCond, the condition's text in another statement; words: type, its key
    CallSub = 34,     // a user SUB, its arguments on the stack; words: the call record
    Next = 35,        // NEXT
    CallFunction = 36, // a user FUNCTION, its arguments on the stack; words: the call record
    CompareFloat = 37,   // pop 2, push the relation S (below) of second and top as 1 or 0
    CompareInteger = 38, //
    Logic = 39,          // pop 2, push second AND (S 0), OR (1) or XOR (2) top
    Index = 40,          // top: an index to a 32-bit integer; S 1 for a float
    Element = 41,        // pop the count that follows many indices, push that element of array S
    ElementAddress = 42, // the same, pushing the element's address
    StoreAt = 43,        // pop a value and an element address, store
    ExitFor = 44,
    ExitDo = 45,
    Return = 46,      // RETURN, END SUB, EXIT SUB: falls back where there is no SUB or GOSUB to return from
    EndFunction = 47, // END FUNCTION, EXIT FUNCTION: the same without a FUNCTION
    Selector = 48,         // push the selector of a SELECT CASE, which lies at the bottom of the stack
    SelectEqual = 49,      // top = whether it equals the selector; S 1 for floats
    SelectRange = 50,      // pop 2, push whether the selector lies between them
    SetLine = 51,          // the line whose key follows becomes the current one, as the text does at an ELSEIF
    Choose = 52,           // the current line as it was before the first SetLine, and leave at the key that follows
    ContinueFor = 57,      // CONTINUE FOR: leave at the NEXT of the innermost loop; falls back where there is none
    LoadString = 53,       // push the address of string binding S's text
    StringLiteral = 54,    // push the address of the counted string held in the S words that follow
    StringOperator = 55,   // second (the operator whose token is S) top, both strings: "+" or a comparison
    StoreString = 56,      // pop a string into string binding S: "String too long" past its longest
    AppendString = 66,     // pop a string and append it to string binding S, as INC does: "String too long" likewise
    SpliceFunction = 62,   // a built-in function called with values: words: its token and values, then S words of text
    CallFunctionText = 70, // push what the user FUNCTION called at statement + S gives, its arguments read as text
    // An operation and the literal that is its right operand, held in the 8 bytes that follow.
    AddIntegerConstant = 71,
    SubtractIntegerConstant = 72,
    MultiplyIntegerConstant = 73,
    IntegerOperatorConstant = 74,
    AddFloatConstant = 75,
    SubtractFloatConstant = 76,
    MultiplyFloatConstant = 77,
    FloatOperatorConstant = 78,
    // A comparison (relation S) of the two values on top, or of the top and the literal that follows, and the jump
    // past what follows when it does not hold: the skip follows.
    CompareJumpInteger = 79,
    CompareJumpIntegerConstant = 80,
    CompareJumpFloat = 81,
    CompareJumpFloatConstant = 82,
    LoadSlot = 83, // push the slot of binding S, a variable that a call passes by reference
    CallSubText = 84, // a user SUB called by the statement, which reads its arguments from the text; word: the routine
    Gosub = 85,       // GOSUB to a line: push its frame, to return to the statement's end, and leave at the key that
                      // follows; falls back where the call stack is full, which its handler reports
    Function = 58,         // top = the numeric function S (below) of top
    DefaultCheck = 60,     // falls back unless the default type is a number, as the parameters of a FUNCTION need;
                           // with S kCheckLegacyColours, where OPTION LEGACY gives colours another meaning
    SpliceCommand = 61,    // a graphics command called with values: words: their number, then S words of text
    LoadAt = 63,           // push the value at the address on top, which stays
    StoreAtHeld = 64,      // StoreAt after code that calls a FUNCTION, which may have given array S's storage up:
                           // "The variable no longer exists" unless the element's address still lies in it
    AddFloatUnchecked = 65, // INC of a float: no "Overflow"
    Local = 59,             // LOCAL: make the S locals named by the pairs of words that follow (below)
    LocalValue = 67,        // LOCAL with a value: make the local named by the two words that follow; push the address
                            // of its value and its type word (below)
    LocalSet = 68,          // pop a value of type S, a type word and an address, and assign as LOCAL does
    Static = 69,            // STATIC: link the S statics whose names lie at the offsets that follow; falls back where
                            // one has not been made yet, which its handler does with its value
};

// The functions of Op::Function, which replace the value on top. AbsInteger takes an integer, Rnd takes nothing (the
// value is a stand-in) and the others a float.
enum class Function : uint8_t { Sin, Cos, Tan, Atn, Sqr, Exp, Log, Deg, Rad, Int, Fix, AbsFloat, AbsInteger, Sgn, Rnd };

// The relations of CompareFloat and CompareInteger.
enum Relation : uint8_t { kLess, kLessOrEqual, kGreater, kGreaterOrEqual, kEqual, kNotEqual };
inline constexpr int kRelations = 6;

// The word after SpliceFunction: the function's token in the high byte, the type of its result in bits 5-7 and the
// number of values that it takes from the stack in the rest.
inline constexpr int kSpliceResultShift = 5;
inline constexpr uint16_t kSpliceValuesMask = 0x1F;

// The routine word of CallSub and CallFunction, followed by a word whose bits say which values are floats, one whose
// bits say which are the slots of variables passed as themselves, one whose bits say which are the addresses of
// elements passed as themselves, and for each such element the binding of its array (the low byte).
inline constexpr uint16_t kCallTakesDefault = 0x8000; // in the routine word: a parameter takes the default type
// In the first array's word: a later argument calls a FUNCTION, which may have given an element's storage up.
inline constexpr uint16_t kCallHeldElements = 0x100;

inline constexpr uint8_t kCheckLegacyColours = 1;

// The two words that name a local: the offset of its name in the statement, with the type declared for it above, then
// the offset of the end of its name, suffix and bounds.
inline constexpr uint16_t kNameOffsetMask = 0x0FFF;
inline constexpr int kDeclaredTypeShift = 12; // 0 the default type, 1 INTEGER, 2 FLOAT, 3 STRING

// LocalValue's type word: the local's value type, and from bit 16 its longest string.
inline constexpr int kLocalLengthShift = 16;

// LoopDecide's S.
inline constexpr uint8_t kLoopAlways = 1;
inline constexpr uint8_t kLoopDoCondition = 2; // the DO's own condition, evaluated here
inline constexpr uint8_t kLoopUntil = 4;       // LOOP UNTIL
inline constexpr uint8_t kLoopFloat = 8;       // the condition is a float

constexpr uint16_t Word(Op op, int operand = 0)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(op) | operand << 8);
}

template <typename T>
T Read(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The parts of a statement record.
struct StreamRecord {
    const uint8_t* at;

    uint16_t flags() const { return Read<uint16_t>(at); }
    uint8_t type() const { return at[0]; }
    uint32_t key() const { return Read<uint32_t>(at + 2); }
    uint8_t kind() const { return at[6]; }
    uint8_t command_offset() const { return at[7]; }
    int command() const { return Read<uint16_t>(at + 8); }
    int tail() const { return kind() == kCommandKind ? 10 : 8; }
    uint8_t arguments_offset() const { return at[tail()]; }
    uint8_t end_offset() const { return at[tail() + 1]; }
    bool compiled() const { return flags() & kHasCode; }
    int code_words() const { return Read<uint16_t>(at + tail() + 2); }
    const uint8_t* code() const { return at + tail() + 4; } // the binding count
    int size() const
    {
        if (type() == kEndRecord)
            return kEndRecordSize;
        return tail() + 2 + (compiled() ? 2 + 2 * code_words() : 0);
    }
};

// Where the images and the area lie.
inline Text RBImage(uint32_t key)
{
    return (key & kLibraryKey ? LibMemory : ProgMemory) + (key & ~kLibraryKey);
}
uint8_t* RBSlotBase();
uint32_t AreaSize();
bool UsingPsram();
bool LibraryPresent();

// The lookup caches of the executor, which a new mapping empties.
void ForgetLoopTargets();

} // namespace fw::stream
