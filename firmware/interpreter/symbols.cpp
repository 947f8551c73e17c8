/*
 * Finds the symbol tables stored with the program and library images and turns references back
 * into names. SymFindTable checks a table in full once, and SymSetProgram and SymSetLibrary keep
 * the result for later lookups, which pick a table by the reference's marker. SymSpelling raises
 * an error for a reference without a name, while SymExpand writes a question mark instead. The
 * tables must therefore be set before text with references is read.
 */
#include "firmware/interpreter/symbols.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"

#include <algorithm>
#include <cstring>

namespace fw {

constinit const SymbolTable* SymTabProg = nullptr;
constinit const SymbolTable* SymTabLib = nullptr;
constinit bool SymPreparing = false;
constinit Text SymOffLine = nullptr;

namespace {

constexpr int kMaxExpandedLength = 256;
constexpr int kLineTerminatorSize = 3;

// The handlers that cope with references, and so are spared a copy of their arguments.
// clang-format off
constexpr const char* kAwareCommands[] = {
    "Let", "If", "ElseIf", "Else If", "Else", "EndIf", "End If", "For", "Next", "Do", "While", "Loop", "Exit For",
    "Exit Do", "Exit Sub", "Exit Function", "Exit", "Continue", "Select Case", "Case", "Case Else", "End Select", "Sub",
    "Function", "End Sub", "End Function", "CSub", "End CSub", "DefineFont", "End DefineFont", "Rem", "/*", "*/",
    "Data", "Return", "IReturn", "Print", "Inc", "GoTo", "GoSub", "On", "Dim", "Local", "Static", "Const", "Call", "Pixel",
    "Line", "Box", "RBox", "Circle", "Triangle", "Arc", "Bezier", "CLS", "Colour", "Color", "Text", "Font", "Blit",
    "Sprite", "Refresh", "Type", "End Type"};

constexpr const char* kAwareFunctions[] = {
    "Abs(", "ACos(", "Asc(", "ASin(", "Atan2(", "Atn(", "base$(", "Bin2str$(", "Bit(", "Bound(", "Byte(", "Call(",
    "Chr$(", "Cint(", "Cos(", "Deg(", "Eval(", "Exp(", "Field$(", "Fix(", "Flag(", "Instr(", "Int(", "Len(", "Log(",
    "TopBottom(", "Mid$(", "Rad(", "Rnd(", "SChange$(", "Sgn(", "Sin(", "Space$(", "Sqr(", "Str$(", "Str2bin(",
    "String$(", "Tab(", "Tan(", "Choice(", "~(", "Trim$(", "Val("};
// clang-format on

template <size_t kRows>
consteval std::array<bool, kRows> RowsNamed(const std::array<Keyword, kRows>& table, std::span<const char* const> names)
{
    std::array<bool, kRows> rows{};
    for (const char* name : names) {
        // A listed name that the keyword table lacks is skipped without a build error.
        if (const int row = FindKeyword(table.data(), name); row >= 0)
            rows[row] = true;
    }
    return rows;
}

std::string_view NameOrNothing(Text reference)
{
    return SymNameOfId(IsLibraryReference(*reference) ? SymTabLib : SymTabProg, SymbolId(reference));
}

// Every name must lie inside the table, so that nothing later has to check.
bool NamesFit(const SymbolTable* table)
{
    const Text end = reinterpret_cast<Text>(table) + table->size;
    const Text names = reinterpret_cast<Text>(table) + table->names_offset;
    const auto* const offsets = reinterpret_cast<const uint16_t*>(table + 1);
    // The first test also shows that the offsets can be read, since SymFindTable has checked that
    // the name area begins right behind them. In an area of 12 bytes, a name at offset 8 may have
    // length 3 but not 4, because its length byte takes one.
    return names <= end && std::all_of(offsets, offsets + table->count, [&](uint16_t offset) {
               return offset < end - names && names[offset] < end - names - offset;
           });
}

bool IsLibraryLoad(const StatementWalker& walker)
{
    constexpr int cmdLIBRARY = GetCommandValue("Library");
    return walker.command() == cmdLIBRARY && checkstring(walker.arguments(), "LOAD");
}

} // namespace

constinit const std::array<bool, 256> symbol_aware_commands = RowsNamed(commandtbl, kAwareCommands);
constinit const std::array<bool, 128> symbol_aware_functions = RowsNamed(tokentbl, kAwareFunctions);

void SymInit()
{
    SymTabProg = SymTabLib = nullptr;
}

// Null for no image, for one without a table and for a table that fails a test. The order matters:
// size and count must hold before NamesFit follows them. A table also records its own place, so
// one found at another offset is refused.
const SymbolTable* SymFindTable(Text image)
{
    const std::span<const uint8_t> bytes = image ? SplitImage(image).symbols : std::span<const uint8_t>();
    if (bytes.size() < sizeof(SymbolTable))
        return nullptr;
    const auto* const table = reinterpret_cast<const SymbolTable*>(bytes.data());
    const bool sound = std::string_view(table->magic, sizeof table->magic) == "SYM1" &&
                       table->own_offset == bytes.data() - image && table->size <= bytes.size() &&
                       table->count <= kMaxSymbols && table->names_offset == sizeof(SymbolTable) + 2 * table->count;
    return sound && NamesFit(table) ? table : nullptr;
}

void SymSetProgram(Text image)
{
    SymTabProg = SymFindTable(image);
}

void SymSetLibrary(Text image)
{
    SymTabLib = SymFindTable(image);
}

// A byte outside symchars makes an id of 65535 or more, which is past every count accepted here,
// so a broken reference gives an empty view.
std::string_view SymNameOfId(const SymbolTable* table, int id)
{
    // The image may have been erased since its table was found, which reads as a count that no table has.
    if (!table || id >= table->count || table->count > kMaxSymbols)
        return {};
    const uint16_t offset = reinterpret_cast<const uint16_t*>(table + 1)[id];
    return StringView(reinterpret_cast<Text>(table) + table->names_offset + offset);
}

std::string_view SymSpelling(Text reference)
{
    const std::string_view name = NameOrNothing(reference);
    if (name.empty())
        SymDamaged(IsLibraryReference(*reference));
    return name;
}

void SymDamaged(bool library)
{
    if (SymPreparing) {
        // Cleared before discarding, so that damage met along the way leads to the plain error
        // instead of a second discard.
        SymPreparing = false;
        if (const char* erased = DiscardDamagedImage(library))
            error("$ was damaged and has been erased", erased);
    }
    error("Program damaged: symbol table");
}

// Looks at each byte without stepping over ids, which works because id characters start at '0' and
// cannot pass for markers 4 to 7. Binary fields can: the low byte of line number 5 would count as
// a reference, so the text must come without its header.
bool SymAny(Text text, int length)
{
    return std::any_of(text, text + length, IsSymbolReference);
}

// References can grow when spelled out, so the destination must not overlap the source. After -1
// it may hold part of the text. `spelled` is set but not cleared, so the caller must start it at
// false.
int SymExpand(uint8_t* destination, Text source, int length, int maximum, bool* spelled)
{
    int written = 0;
    for (const Text end = source + length; source < end;) {
        std::string_view piece = TextView(source, source + 1);
        if (IsSymbolReference(*source)) {
            if (spelled)
                *spelled = true;
            piece = NameOrNothing(source);
            if (piece.empty())
                piece = "?";
            source += SymbolReferenceSize(*source);
        } else {
            ++source;
        }
        if (written + static_cast<int>(piece.size()) > maximum)
            return -1;
        for (const char c : piece)
            destination[written++] = c;
    }
    return written;
}

// The copy stands alone: the program's next statement does not follow it, so a walk through the
// program has to go on from the original. An expansion of exactly 256 characters still fits.
Text SymExpandStatement(Text statement)
{
    const int length = StatementEnd(statement) - statement;
    if (!SymAny(statement, length))
        return statement;
    // The zeros behind the copy make it read as the end of a line too.
    uint8_t* const copy = GetTempArray<uint8_t>(kMaxExpandedLength + kLineTerminatorSize);
    if (SymExpand(copy, statement, length, kMaxExpandedLength) < 0)
        error("Line is too long");
    return copy;
}

bool SymFindName(Text text, Text name)
{
    const std::string_view wanted = NameAt(name);
    const uint8_t suffix = *SkipName(name);
    for (Text p = text; *p;) {
        if (!IsNameChar(*p) && !IsSymbolReference(*p)) {
            ++p;
            continue;
        }
        const bool same = common::EqualsIgnoringCase(NameAt(p), wanted);
        p = SkipName(p);
        // Without a suffix the search accepts all variants: A is found in A$, while A$ is not
        // found in A%. Skipping whole words keeps X1 from being found inside AX1.
        if (same && (!IsTypeSuffix(suffix) || *p == suffix))
            return true;
    }
    return false;
}

bool SymIsOffStatement(Text statement)
{
    if (commandtbl_at(statement) != cmdOPTION)
        return false;
    const Text setting = checkstring(statement + kCommandTokenSize, "SYMBOLS");
    return setting && checkstring(setting, "OFF");
}

Text SymFindOff(Text image)
{
    if (AtProgramEnd(image))
        return nullptr;
    for (StatementWalker walker(image); walker.Next() && *walker.start() == kLineStart;) {
        if (SymIsOffStatement(walker.statement()))
            return walker.line();
        // A PRINT on the first line ends the search, so an OPTION SYMBOLS OFF below it is not
        // found.
        if (!AtStatementEnd(walker.statement()) && !IsLibraryLoad(walker))
            break;
    }
    return nullptr;
}

} // namespace fw
