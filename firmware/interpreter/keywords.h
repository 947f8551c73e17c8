// The two keyword tables of this edition, and the tokens that stand for their rows in tokenised text.
//
// A command token is two bytes, 0x80 + the low seven bits of the row and 0x80 + the rest. A function, operator or
// separator is one byte, 0x80 + its row. The first byte of a command token can equal any of those, so step over
// statements with program_text.h and never search them for a byte.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace fw {

// Beside the value types, in the type of a row.
inline constexpr int kRowCommand = 0x10;
inline constexpr int kRowOperator = 0x20;
inline constexpr int kRowFunction = 0x40;     // with arguments; its token stands for the opening bracket too
inline constexpr int kRowBareFunction = 0x80; // without

struct Keyword {
    const char* name = ""; // as LIST shows it; matching ignores case
    uint8_t type = 0;
    uint8_t precedence = 0;
};

// The rows in use come first; the rest are empty.
template <int kCapacity>
struct KeywordTable {
    std::array<Keyword, kCapacity> rows{};
    int count = 0;

    constexpr void Add(bool present, const char* name, int type, int precedence = 0)
    {
        if (present)
            rows[count++] = {name, static_cast<uint8_t>(type), static_cast<uint8_t>(precedence)};
    }
};

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// Which editions have a row.
namespace keyword_editions {

inline constexpr bool kAll = true;
inline constexpr bool kRp2350 = kEdition.is_rp2350;
inline constexpr bool kNetwork = kEdition.has_network;
inline constexpr bool kOffline = !kEdition.has_network;
inline constexpr bool kVideo = kEdition.has_video;
inline constexpr bool kHdmi = kEdition.has_hdmi;
inline constexpr bool kPanels = kEdition.has_panels;
inline constexpr bool kBufferedPanels = kEdition.has_buffered_panels;
inline constexpr bool kUsbHost = kEdition.has_usb_host;
inline constexpr bool kScreenKeyboard = kEdition.has_on_screen_keyboard;
inline constexpr bool kRaycaster = kEdition.has_raycaster;
inline constexpr bool kColourMap = kVideo || kBufferedPanels;
inline constexpr bool kCamera = !kEdition.has_vga;
inline constexpr bool kYModem = kRp2350 && !kUsbHost;
inline constexpr bool kMandelbrot = kRp2350 || kVideo;
inline constexpr bool kControls = kRp2350 || (kOffline && kPanels);
inline constexpr bool kClick = kControls || kUsbHost;
inline constexpr bool kTouch = kRp2350 || kPanels || kUsbHost;

// A row is in the table when its edition has it.
#define QUILLON_ROW_PRESENT(editions) (editions)
#define QUILLON_ROW_ALWAYS true
#else
// Without an edition, the rows up to the first that some edition lacks: their tokens are the same in every edition.
// Naming any other keyword stops the compilation, since the lookups below run only at compile time.
namespace keyword_editions {

#define QUILLON_ROW_PRESENT(editions) (common = common && std::string_view(#editions) == "kAll")
#define QUILLON_ROW_ALWAYS common
#endif

inline constexpr KeywordTable<256> kCommands = [] {
    KeywordTable<256> table;
    [[maybe_unused]] bool common = true;
#define COMMAND(name, handler, editions) table.Add(QUILLON_ROW_PRESENT(editions), name, kRowCommand);
#define ASSIGNABLE(name, handler, editions) table.Add(QUILLON_ROW_PRESENT(editions), name, kRowCommand | kRowFunction);
#include "firmware/interpreter/keywords/commands.inc"
#undef ASSIGNABLE
#undef COMMAND
    return table;
}();

inline constexpr KeywordTable<128> kFunctions = [] {
    KeywordTable<128> table;
    [[maybe_unused]] bool common = true;
#define OPERATOR(name, types, precedence) table.Add(QUILLON_ROW_ALWAYS, name, kRowOperator | (types), precedence);
#define SEPARATOR(name) table.Add(QUILLON_ROW_ALWAYS, name, 0);
#define FUNCTION(name, types, handler, editions)                                                                       \
    table.Add(QUILLON_ROW_PRESENT(editions), name,                                                                     \
              (name[sizeof(name) - 2] == '(' ? kRowFunction : kRowBareFunction) | (types));
#include "firmware/interpreter/keywords/functions.inc"
#undef FUNCTION
#undef SEPARATOR
#undef OPERATOR
    return table;
}();

#undef QUILLON_ROW_ALWAYS
#undef QUILLON_ROW_PRESENT
} // namespace keyword_editions

#ifdef QUILLON_EDITION
inline constexpr const auto& commandtbl = keyword_editions::kCommands.rows;
inline constexpr const auto& tokentbl = keyword_editions::kFunctions.rows;
inline constexpr int kCommandCount = keyword_editions::kCommands.count;
inline constexpr int kTokenCount = keyword_editions::kFunctions.count;
static_assert(kTokenCount < 127, "0xFF marks erased flash and must never be a function token");

// The handlers, row for row. Operators and separators have none.
extern const std::array<void (*)(), kCommandCount> command_handlers;
extern const std::array<void (*)(), kTokenCount> function_handlers;
#endif

inline constexpr int kFirstToken = 0x80;
inline constexpr int kCommandTokenSize = 2;
inline constexpr int kNoCommand = -1;

// The first row with this name, written as in the table; -1 when the edition has none.
constexpr int FindKeyword(const Keyword* rows, std::string_view name)
{
    for (int row = 0; *rows[row].name; ++row) {
        if (*rows[row].name == name[0] && name == rows[row].name)
            return row;
    }
    return -1;
}

#ifdef QUILLON_EDITION
#define QUILLON_KEYWORD_LOOKUP constexpr
#else
#define QUILLON_KEYWORD_LOOKUP consteval
#endif

// Both work at compile time: `constexpr int kPrint = GetCommandValue("Print");`
QUILLON_KEYWORD_LOOKUP int GetCommandValue(std::string_view name)
{
    const int row = FindKeyword(keyword_editions::kCommands.rows.data(), name);
    if (row < 0)
        error("Internal fault 3(sorry)");
    return row;
}

QUILLON_KEYWORD_LOOKUP uint8_t GetTokenValue(std::string_view name)
{
    const int row = FindKeyword(keyword_editions::kFunctions.rows.data(), name);
    if (row < 0)
        error("Internal fault 4(sorry)");
    return static_cast<uint8_t>(kFirstToken + row);
}

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// The row that the command token at `p` names, or kNoCommand when no command of this edition stands there.
inline int commandtbl_at(Text p)
{
    if (!IsToken(p[0]) || !IsToken(p[1]))
        return kNoCommand;
    const int row = (p[0] & 0x7F) | (p[1] & 0x7F) << 7;
    return row < kCommandCount ? row : kNoCommand;
}
#endif

// Writes the token of a command; returns the position behind it.
constexpr uint8_t* PutCommandToken(uint8_t* out, int row)
{
    out[0] = static_cast<uint8_t>(kFirstToken | (row & 0x7F));
    out[1] = static_cast<uint8_t>(kFirstToken | row >> 7);
    return out + kCommandTokenSize;
}

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// The row of a one-byte token; an empty one for a token that this edition lacks.
constexpr const Keyword& TokenRow(uint8_t token)
{
    return tokentbl[token & 0x7F];
}

// A bracket, or the token of a function with arguments.
constexpr bool OpensBracket(uint8_t c)
{
    return c == '(' || (IsToken(c) && (TokenRow(c).type & kRowFunction));
}
#endif

// The operators, by their tokens.
enum class Operator : uint8_t {
    Not = kFirstToken,
    Inv,
    Add,
    Subtract,
    Power,
    Multiply,
    Divide,
    DivideInteger,
    Mod,
    ShiftLeft,
    ShiftRight,
    NotEqual,
    GreaterOrEqual,
    LessOrEqual,
    Less,
    Greater,
    Equal,
    And,
    Or,
    Xor,
};

constexpr uint8_t TokenOf(Operator op)
{
    return static_cast<uint8_t>(op);
}
constexpr bool IsOperator(uint8_t c)
{
    return c >= TokenOf(Operator::Not) && c <= TokenOf(Operator::Xor);
}
constexpr bool IsComparison(uint8_t c)
{
    return c >= TokenOf(Operator::NotEqual) && c <= TokenOf(Operator::Equal);
}
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
constexpr bool IsSeparator(uint8_t c)
{
    return IsToken(c) && TokenRow(c).type == 0 && *TokenRow(c).name;
}
#endif

inline constexpr uint8_t tokenEQUAL = TokenOf(Operator::Equal);
inline constexpr uint8_t tokenFOR = GetTokenValue("For");
inline constexpr uint8_t tokenELSE = GetTokenValue("Else");
inline constexpr uint8_t tokenGOSUB = GetTokenValue("GoSub");
inline constexpr uint8_t tokenGOTO = GetTokenValue("GoTo");
inline constexpr uint8_t tokenSTEP = GetTokenValue("Step");
inline constexpr uint8_t tokenTHEN = GetTokenValue("Then");
inline constexpr uint8_t tokenTO = GetTokenValue("To");
inline constexpr uint8_t tokenUNTIL = GetTokenValue("Until");
inline constexpr uint8_t tokenWHILE = GetTokenValue("While");
inline constexpr uint8_t tokenAS = GetTokenValue("As");

inline constexpr int cmdLET = GetCommandValue("Let");
inline constexpr int cmdREM = GetCommandValue("Rem");
inline constexpr int cmdDATA = GetCommandValue("Data");
inline constexpr int cmdIF = GetCommandValue("If");
inline constexpr int cmdELSE = GetCommandValue("Else");
inline constexpr int cmdELSEIF = GetCommandValue("ElseIf");
inline constexpr int cmdELSE_IF = GetCommandValue("Else If");
inline constexpr int cmdENDIF = GetCommandValue("EndIf");
inline constexpr int cmdEND_IF = GetCommandValue("End If");
inline constexpr int cmdSELECT_CASE = GetCommandValue("Select Case");
inline constexpr int cmdCASE = GetCommandValue("Case");
inline constexpr int cmdCASE_ELSE = GetCommandValue("Case Else");
inline constexpr int cmdEND_SELECT = GetCommandValue("End Select");
inline constexpr int cmdFOR = GetCommandValue("For");
inline constexpr int cmdNEXT = GetCommandValue("Next");
inline constexpr int cmdDO = GetCommandValue("Do");
inline constexpr int cmdLOOP = GetCommandValue("Loop");
inline constexpr int cmdSUB = GetCommandValue("Sub");
inline constexpr int cmdFUN = GetCommandValue("Function");
inline constexpr int cmdENDSUB = GetCommandValue("End Sub");
inline constexpr int cmdENDFUNCTION = GetCommandValue("End Function");
inline constexpr int cmdDIM = GetCommandValue("Dim");
inline constexpr int cmdLOCAL = GetCommandValue("Local");
inline constexpr int cmdSTATIC = GetCommandValue("Static");
inline constexpr int cmdCONST = GetCommandValue("Const");
inline constexpr int cmdOPTION = GetCommandValue("Option");
inline constexpr int cmdIRET = GetCommandValue("IReturn");
inline constexpr int cmdCSUB = GetCommandValue("CSub");
inline constexpr int cmdComment = GetCommandValue("/*");
inline constexpr int cmdEndComment = GetCommandValue("*/");
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline constexpr int cmdTYPE = GetCommandValue("Type");
inline constexpr int cmdEND_TYPE = GetCommandValue("End Type");
#endif

} // namespace fw
