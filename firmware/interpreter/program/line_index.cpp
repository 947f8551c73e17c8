/*
 * Finds program lines by number or label, through an index where it can and by walking the images
 * otherwise. NameIndexBuild collects the numbers that statements name, counts the entries, asks
 * for room and then fills the index, so the count must cover all that the filling adds. A number
 * is looked up by its place in the text, then in the index, then by the walk, which raises the
 * error for a missing line. A label is looked up through its symbol binding and then by name.
 */
#include "firmware/interpreter/program/line_index.h"

#include <algorithm>
#include <bitset>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/interpreter/program/if_table.h"

namespace fw {
namespace {

constexpr int kGotoCommand = GetCommandValue("GoTo");
constexpr int kGosubCommand = GetCommandValue("GoSub");
constexpr int kRestoreCommand = GetCommandValue("Restore");
constexpr int kOnCommand = GetCommandValue("On");

// Only the numbers that some statement names are indexed: in an old-style program every line has one, and the index
// lives on the heap.
using LineSet = std::bitset<kMaxLineNumber + 1>;

// Adds the numbers of a list such as "10, 20, 30".
void AddTargetList(Text p, LineSet& targets)
{
    // An item that is no number adds nothing, and skipexpression carries on to its comma: "10, X,
    // 30" sets 10 and 30.
    for (;; ++p) {
        int number = 0;
        // Reading stops once the number has passed the limit, which keeps it bounded; the digits
        // left over are passed by skipexpression.
        for (p = SkipSpaces(p); common::IsDigit(*p) && number <= kMaxLineNumber; ++p)
            number = number * 10 + (*p - '0');
        if (number > 0 && number <= kMaxLineNumber)
            targets.set(number);
        p = skipexpression(p);
        if (*p != ',')
            return;
    }
}

// `p` is a whole statement, or what follows THEN or ELSE.
void AddTargetsOfCommand(Text p, LineSet& targets)
{
    const int command = commandtbl_at(p);
    // A digit where a command is expected is the short form of a jump, as in THEN 100.
    if (common::IsDigit(*p)) {
        AddTargetList(p, targets);
    } else if (command == kGotoCommand || command == kGosubCommand || command == kRestoreCommand) {
        AddTargetList(p + kCommandTokenSize, targets);
    } else if (command == cmdIF || command == kOnCommand) {
        const Text end = FindThenOrElse(p);
        // In these two the list stands behind a GOTO or GOSUB token ahead of any THEN: ON N GOTO
        // 10, 20 sets 10 and 20. What follows THEN or ELSE is handed in separately by LineTargets.
        const Text jump =
            std::find_if(p + kCommandTokenSize, end, [](uint8_t c) { return c == tokenGOTO || c == tokenGOSUB; });
        if (jump != end)
            AddTargetList(jump + 1, targets);
    }
}

void LineTargets(Text image, LineSet& targets)
{
    for (StatementWalker walker(image); walker.NextCommand();) {
        // Goes from a statement to the command inside it that IfInlineCommand gives, until there
        // is none, so that jumps within a one-line IF are collected too.
        for (Text p = walker.statement(); p; p = IfInlineCommand(p))
            AddTargetsOfCommand(p, targets);
    }
}

int CountLineEntries(Text image, const LineSet& targets)
{
    int count = 0;
    // A labelled line whose number is also a target counts twice. A number above the limit is
    // looked up as the limit itself, to stay inside the set; this can count an entry too many but
    // not one too few.
    for (Text line = image; *line == kLineStart; line = NextLine(line))
        count += !LabelOf(line).empty() + targets[std::min(LineNumberOf(line), kMaxLineNumber)];
    return count;
}

// Returns the first line whose label is taken, if any.
Text IndexLines(Text image, const LineSet& targets)
{
    Text duplicate = nullptr;
    for (Text line = image; *line == kLineStart; line = NextLine(line)) {
        // LabelAdd comes before the test of `duplicate`, so that labels behind the first duplicate
        // are still entered.
        if (!LabelOf(line).empty() && LabelAdd(LabelOf(line), line) && !duplicate)
            duplicate = line;
        // The limit must be tested before the set is indexed. A line without a number has 0, which
        // AddTargetList does not set.
        if (const int number = LineNumberOf(line); number <= kMaxLineNumber && targets[number])
            LineAdd(number, line, image != ProgMemory);
    }
    return duplicate;
}

// Returns the first definition whose name is taken, if any.
Text IndexRoutines()
{
    Text duplicate = nullptr;
    for (int index = 0; subfun[index]; ++index) {
        const Text definition = subfun[index];
        const NameKind kind = commandtbl_at(definition) == cmdFUN ? NameKind::Function : NameKind::Sub;
        // The index into `subfun` is what gets stored, not the text position. As with labels,
        // adding goes on behind a duplicate.
        if (NameAdd(NameAt(SkipSpaces(definition + kCommandTokenSize)), kind, index) && !duplicate)
            duplicate = definition;
    }
    return duplicate;
}

// The wanted line of one image, or the image's end.
Text SearchImage(Text image, int64_t number, bool exact)
{
    Text line = image;
    for (; *line == kLineStart; line = NextLine(line)) {
        const int own = LineNumberOf(line);
        if (own != 0 && (exact ? own == number : own >= number))
            break;
    }
    return line;
}

Text findline_walk(int64_t number, bool exact)
{
    // The image that is running is searched first, so a number used in both images means the line
    // of the caller's own. If neither has it and `exact` is off, the end of the image searched
    // last is returned.
    const bool from_library = InLibrary(CurrentLinePtr);
    Text line = SearchImage(from_library ? LibMemory : ProgMemory, number, exact);
    if (*line != kLineStart && LibraryInUse())
        line = SearchImage(from_library ? ProgMemory : LibMemory, number, exact);
    if (*line != kLineStart && exact)
        error("Line number");
    return line;
}

} // namespace

Text findline(int64_t number, bool exact)
{
    // The index holds just the numbers found as targets, so a computed number may miss it and
    // still exist; the walk settles that.
    const Text indexed = number > 0 && number <= kMaxLineNumber ? LineFind(number) : nullptr;
    return indexed ? indexed : findline_walk(number, exact);
}

Text LabelFind(Text text)
{
    // Once a label is found, its entry's value stays in the symbol's binding, and later calls from
    // the same symbol skip the search by name.
    SymbolBinding* binding = BindingAt(text);
    if (binding && binding->label)
        return PointerTo(binding->label);

    const std::string_view name = NameAt(text);
    // A name over the limit counts as not found; findlabel then tells the two cases apart in its
    // message.
    const NameIndexEntry* entry = name.size() <= kMaxNameLength ? NameFind(name, KindBit(NameKind::Label)) : nullptr;
    if (!entry)
        return nullptr;
    if (binding)
        binding->label = entry->value;
    return entry->Position();
}

Text findlabel(Text text)
{
    const Text line = LabelFind(text);
    if (!line)
        error(NameAt(text).size() > kMaxNameLength ? "Label too long" : "Cannot find label");
    return line;
}

namespace {

constinit PositionCache<Text, kLargerChip ? 512 : 128> numbered_targets; // by the place of the number

// NumberedTarget's way for a place that the cache does not hold: apart, so that the common way saves no registers.
[[gnu::noinline]] Text ReadNumberedTarget(Text text, NumberEnds ends)
{
    // As the evaluator reads a short whole number: digits, and then no name character.
    constexpr int kSafeDigits = 18;
    int64_t number = 0;
    Text p = text;
    for (; common::IsDigit(*p); ++p)
        number = number * 10 + (*p - '0');
    if (p == text || p - text > kSafeDigits || IsNameChar(*p))
        return nullptr;
    p = SkipSpaces(p);
    const bool alone = ends == NumberEnds::Argument ? AtStatementEnd(p) || *p == ',' || *p == ')' : !IsOperator(*p);
    if (!alone)
        return nullptr;
    // A missing line ends in findline's error, so what gets kept is a line that was found.
    const Text line = findline(number);
    numbered_targets.Keep(text, line);
    return line;
}

} // namespace

Text NumberedTarget(Text text, NumberEnds ends)
{
    if (const Text* known = numbered_targets.Find(text))
        return *known;
    return ReadNumberedTarget(text, ends);
}

Text FindJumpTarget(Text text)
{
    // Only a number's place is kept there, so that a label goes on to be found by its name.
    if (const Text* known = numbered_targets.Find(text))
        return *known;
    // A name here is taken as a label, not as a variable: GOTO X looks for the label X.
    if (StartsName(*text))
        return findlabel(text);
    // An argument such as 100+X is evaluated at every run and its line is not kept, as its value
    // can change.
    const Text numbered = ReadNumberedTarget(text, NumberEnds::Argument);
    return numbered ? numbered : findline(getinteger(text));
}

int CountLines(Text position)
{
    // The loop counts the header like any other line, and starting from -1 cancels it: with a
    // header, the second real line has two lines before it and gives 1.
    int count = HasHeaderLine(ProgMemory) ? -1 : 0;
    for (Text line = ProgMemory; line < position && *line == kLineStart; line = NextLine(line))
        ++count;
    return count;
}

ProgramFault NameIndexBuild(bool report)
{
    LineSet targets;
    // All images share one set and are read before any is counted, because a statement in one
    // image can name a line in the other.
    for (const Text image : ImagesInUse())
        LineTargets(image, targets);

    int entries = std::ranges::find(subfun, nullptr) - subfun;
    for (const Text image : ImagesInUse())
        entries += CountLineEntries(image, targets);
    // Without `report` the null message makes this no fault, and the index is left unfilled.
    if (!NameIndexAllocate(entries))
        return {report ? "Not enough memory" : nullptr};

    if (const Text duplicate = IndexRoutines(); duplicate && report)
        return {"Duplicate name", duplicate};
    for (const Text image : ImagesInUse()) {
        if (const Text duplicate = IndexLines(image, targets); duplicate && report)
            return {"Duplicate label", duplicate};
    }
    return {};
}

} // namespace fw
