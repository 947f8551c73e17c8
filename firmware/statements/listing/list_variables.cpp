/*
 * Lists variables, hash collisions and structure types, building each line in a fixed Description
 * buffer. CollectVariables fills a caller's array with pointers to the slots in use, and sorting
 * moves those pointers, not the slots. The variable listing goes to the console or into a long
 * string. The collision listing takes globals alone and groups them by bucket, and the type
 * listing shares the formatting of bounds and type words.
 */
#include "firmware/statements/listing/list_variables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/variables.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/listing.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/text/long_string.h"

namespace fw {
namespace {

// One line of a listing, with room for the longest name, five bounds and a TYPE's name.
class Description {
public:
    // Points into the object itself, so on a temporary it is valid only to the end of the full
    // expression.
    const char* c_str() const { return text_; }

    // Writes over the previous closing zero and sets a new one. The length is not checked, so
    // whatever is added to one line must stay within the 192 bytes of text_.
    Description& operator<<(std::string_view text)
    {
        *std::ranges::copy(text, text_ + length_).out = 0;
        length_ += text.size();
        return *this;
    }

    Description& operator<<(int number)
    {
        char digits[kNumberTextSize];
        return *this << IntToStr(digits, number);
    }

    // Takes any element type, as slots and TYPE members keep their bounds separately. Bounds 3 and
    // 4 give "(3,4)", a negative bound shows as 0, and rank 0 adds nothing.
    template <typename Bound>
    void AddBounds(const Bound* bounds, int rank)
    {
        for (int i = 0; i < rank; ++i)
            *this << (i == 0 ? "(" : ",") << std::max<int>(bounds[i], 0) << (i + 1 == rank ? ")" : "");
    }

private:
    char text_[192] = {};
    int length_ = 0;
};

// Whatever is neither integer nor string comes out as FLOAT, so callers deal with structures
// first.
const char* TypeWord(int type)
{
    return type == kTypeInteger ? "INTEGER" : type == kTypeString ? "STRING" : "FLOAT";
}

// The type is shown once, as a word or as a suffix: a global integer reads "DIM INTEGER n" or "DIM
// n%", depending on kSlotHasSuffix. A structure gets neither, but "AS" and its type's name at the
// end.
Description DescribeVariable(const VarSlot& slot)
{
    const int type = slot.ValueType();
    const bool has_suffix = type != kTypeStruct && (slot.flags & kSlotHasSuffix);
    Description line;
    line << (slot.level == 0 ? "DIM " : "LOCAL ");
    if (type != kTypeStruct && !has_suffix)
        line << TypeWord(type) << " ";
    line << slot.Name();
    if (has_suffix)
        line << (type == kTypeInteger ? "%" : type == kTypeString ? "$" : "!");
    // For a structure, size holds an index into the type table. It is checked before StructType
    // uses it, and a bad one ends the line without bounds.
    if (type == kTypeStruct && slot.size >= g_structcnt)
        return line << " AS <invalid>";

    line.AddBounds(slot.dims, slot.Rank());
    if (type == kTypeStruct)
        line << " AS " << StructType(slot.size).name.View();
    return line;
}

using SlotList = std::array<const VarSlot*, kVariableSlots>;

// The returned span points into `list`, which must outlive it. Starting at maxlocalvars leaves out
// the locals, which come first in the table.
std::span<const VarSlot*> CollectVariables(SlotList& list, int first_slot)
{
    const auto end = std::copy_if(g_slotrec.begin() + first_slot, g_slotrec.end(), list.begin(),
                                  [](const VarSlot* slot) { return slot->InUse() && slot->ValueType() != 0; });
    return {list.begin(), end};
}

// Describes the variables twice: once to add up the length, once to store. A destination that is
// too small therefore raises its error before its old contents are touched. Lines of 10 and 14
// characters need 12 + 16 = 28 bytes with their line ends.
void StoreVariableList(std::span<const VarSlot*> variables, const LongString& destination)
{
    int total = 0;
    for (const VarSlot* slot : variables)
        total += std::strlen(DescribeVariable(*slot).c_str()) + 2;
    if (total > destination.capacity())
        StandardError(Err::DestinationTooSmall);
    destination.Resize(0);
    for (const VarSlot* slot : variables)
        destination.Append((DescribeVariable(*slot) << "\r\n").c_str());
}

// Worked out from the name, so it tells where the search for a name begins, not where the slot
// really is.
int BucketOf(const VarSlot* slot)
{
    return NameHash(slot->Name()) % maxglobalvars;
}

// Prints each group of globals whose names have one home in the hash table; returns how many groups there are.
int PrintCollisionDomain(int* rows)
{
    SlotList list;
    const auto globals = CollectVariables(list, maxlocalvars);
    // Sorting by bucket puts names that share one side by side, which the scan below depends on;
    // the name only settles the order inside a group.
    std::ranges::sort(globals, {}, [](const VarSlot* slot) { return std::pair(BucketOf(slot), slot->Name()); });

    int groups = 0;
    for (auto first = globals.begin(), end = first; first != globals.end(); first = end) {
        const int bucket = BucketOf(*first);
        // `end` stops at the first slot of another bucket, and the next round starts there.
        // Buckets 4, 9, 9, 12 make one printed group; runs of a single name are skipped.
        end = std::find_if(first, globals.end(), [&](const VarSlot* slot) { return BucketOf(slot) != bucket; });
        if (end - first == 1)
            continue;
        ++groups;
        perf_print((Description() << "GLOBAL bucket " << bucket << ":\r\n").c_str(), rows);
        for (const VarSlot* slot : std::span(first, end))
            perf_print((Description() << "  " << slot->Name() << "\r\n").c_str(), rows);
    }
    return groups;
}

void PrintMember(const TypeMember& member)
{
    Description line;
    line << "    " << member.name.View();
    line.AddBounds(member.bounds, member.rank);
    // The member's size has two meanings: an index into the type table for a structure, the LENGTH
    // for a string.
    line << " AS " << (member.type == kTypeStruct ? StructType(member.size).name.View() : TypeWord(member.type));
    if (member.type == kTypeString)
        line << " LENGTH " << member.size;
    KXPrintf("%s  ' offset=%d\r\n", line.c_str(), member.offset);
}

void PrintType(const TypeDefinition& type)
{
    KXPrintString((Description() << "TYPE " << type.name.View() << "\r\n").c_str());
    for (const TypeMember& member : type)
        PrintMember(member);
    KXPrintf("END TYPE  ' size=%d bytes\r\n\r\n", type.Size());
}

} // namespace

// LIST VARIABLES [text%()]
void ListVariables(Text arguments)
{
    SlotList list;
    const auto variables = CollectVariables(list, 0);
    // Compares whole lines as they are shown: DIM comes before LOCAL, and a type word counts
    // before the name behind it.
    std::ranges::sort(variables, [](const VarSlot* a, const VarSlot* b) {
        return common::LessIgnoringCase(DescribeVariable(*a).c_str(), DescribeVariable(*b).c_str());
    });
    if (!AtStatementEnd(arguments))
        return StoreVariableList(variables, GetWritableLongString(arguments));

    int rows = RowBelowCursor();
    for (const VarSlot* slot : variables) {
        KXPrintString(DescribeVariable(*slot).c_str());
        ListNewLine(&rows, !Option.DISPLAY_CONSOLE);
    }
}

// LIST COLLISIONS
void ListCollisions(Text arguments)
{
    checkend(arguments);
    // One row count runs through all the printing below, including the groups, so that paging does
    // not start afresh in between.
    int rows = RowBelowCursor();
    perf_print("LOCAL: none\r\n", &rows); // locals are a stack, not a hash table
    if (PrintCollisionDomain(&rows) == 0) {
        perf_print("GLOBAL: none\r\n", &rows);
        perf_print("No hash collisions found\r\n", &rows);
    }
}

// LIST TYPE [name]
void ListTypes(Text arguments)
{
    // Tested first, so that asking for a named type when there are none gives this message and not
    // an error.
    if (g_structcnt == 0) {
        KXPrintString("No structure types defined\r\n");
    } else if (AtStatementEnd(arguments)) {
        for (const TypeDefinition& type : std::span(g_structtbl, g_structcnt))
            PrintType(type);
    } else if (const int index = FindStructType(arguments); index >= 0) {
        PrintType(StructType(index));
    } else {
        error("TYPE not found");
    }
}

} // namespace fw
