#include "firmware/statements/io/data_statements.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr int kMaxReadTargets = 75;
constexpr const char* kNoData = "No DATA to read";

struct DataPosition {
    Text next = nullptr; // an item of a DATA statement, or where the search for one goes on; null for the first line
    Text line = nullptr; // that holds `next`
    bool at_item = false;
};

DataPosition position;
std::array<DataPosition, 7> datastore;
size_t restorepointer = 0;

// The comma or the end of the statement behind an item. An unquoted string may hold a lone ")".
Text EndOfItem(Text item)
{
    Text end = skipexpression(item);
    while (*end == ')')
        end = skipexpression(end + 1);
    return end;
}

void CheckDataList(Text item)
{
    if (AtStatementEnd(item))
        error(kNoData);
    for (Text end; *(end = EndOfItem(item)) == ',';)
        item = SkipSpaces(end + 1);
    if (AtStatementEnd(item))
        SyntaxError();
}

// Finds the next DATA statement. The library's come after the program's.
void SeekData()
{
    const Text start = position.next ? position.next : ProgMemory;
    // In an empty program the first byte is not the zero that ends a statement.
    if (start != ProgMemory || *start == kLineStart) {
        for (StatementWalker walker(start, position.line); walker.NextCommand();) {
            if (walker.command() == cmdDATA) {
                CheckDataList(walker.arguments());
                position = {walker.arguments(), walker.line(), true};
                return;
            }
        }
    }
    if (!LibraryInUse() || *LibMemory != kLineStart || InLibrary(start))
        error(kNoData);
    position = {LibMemory};
    SeekData();
}

void ReadString(Text item, Text end, const Variable& target)
{
    if (*item == '"') {
        const uint8_t* literal = getvalue(item).s;
        target.SetString(StringView(literal));
        ClearSpecificTempMemory(literal);
        return;
    }
    const std::string_view text = common::TrimRight(TextView(item, end));
    if (std::ranges::any_of(text, [](uint8_t c) { return c < ' ' || c > '~'; }))
        error("Invalid character");
    target.SetString(text);
}

void ReadItem(const Variable& target)
{
    if (!position.at_item)
        SeekData();
    const Text item = position.next;
    const Text end = EndOfItem(item);
    position.at_item = *end == ',';
    position.next = position.at_item ? SkipSpaces(end + 1) : StatementEnd(end);

    const Text reading_line = std::exchange(CurrentLinePtr, position.line); // a bad item is the DATA line's fault
    if (target.IsString())
        ReadString(item, end, target);
    else
        target.Set(DoExpression(item, target.type));
    CurrentLinePtr = reading_line;
}

// A variable, or each element of a whole array.
void ReadInto(Variable target)
{
    const int count = target.whole_array ? target.slot->ElementCount() : 1;
    for (int i = 0; i < count; ++i) {
        ReadItem(target);
        target.data = target.String() + target.slot->ElementSize();
    }
}

// READ SAVE
void SavePosition(Text rest)
{
    checkend(rest);
    if (restorepointer == datastore.size())
        error("Too many saves");
    datastore[restorepointer++] = position;
}

// READ RESTORE
void RestorePosition(Text rest)
{
    checkend(rest);
    if (restorepointer == 0)
        error("Nothing to restore");
    position = datastore[--restorepointer];
}

// A label, or an expression that gives a label's name or a line number.
Text FindRestoreTarget(Text text)
{
    if (StartsName(*text) && AtStatementEnd(SkipSpaces(SkipName(text)))) {
        if (LabelFind(text) || !FindVariable(text, kMayBeAbsent))
            return findlabel(text);
    }
    const Value target = DoExpression(text);
    return target.IsString() ? findlabel(AsText(TempCString(StringView(target.s)))) : findline(target.AsInteger());
}

} // namespace

void RewindData()
{
    position = {};
}

void ForgetSavedDataPositions()
{
    restorepointer = 0;
}

// READ SAVE | RESTORE | variable, ...
void cmd_read()
{
    static constexpr Subcommand kForms[] = {{"SAVE", SavePosition}, {"RESTORE", RestorePosition}};
    if (TrySubcommand(cmdline, kForms))
        return;

    const Arguments names(cmdline, kMaxReadTargets);
    if (names.items() % 2 == 0)
        SyntaxError();
    // Every subscript is evaluated before the first item is read.
    Variable targets[kMaxReadTargets];
    for (int i = 0; i < names.size(); ++i) {
        targets[i] = FindWritable(names[i], kTypeNumber | kTypeString, kWholeArray);
        if (targets[i].whole_array && targets[i].is_member)
            StandardError(Err::MemberArray);
    }
    for (const Variable& target : std::span(targets, names.size()))
        ReadInto(target);
}

// RESTORE [label | line number | expression]
void cmd_restore()
{
    if (AtStatementEnd(cmdline))
        position = {InLibrary(CurrentLinePtr) ? LibMemory : nullptr};
    else
        position = {FindRestoreTarget(cmdline)};
}

} // namespace fw
