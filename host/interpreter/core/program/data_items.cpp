/*
 * Lists the items of the line table's DATA statements in program order, which lets FindDataItem
 * find them by binary search.
 */
#include "host/interpreter/core/program/data_items.h"

#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/syntax.h"

namespace host {

void CollectDataItems()
{
    g_DataItems.clear();
    g_DataPointer = 0;
    for (int index = 1; index <= g_LineCount; ++index) {
        const std::u16string_view text = g_ProgramLines[index].text;
        const size_t keyword_length = NameLength(text);
        if (ToUpperName(text.substr(0, keyword_length)) != "DATA")
            continue;
        for (std::u16string& item : SplitTopLevelArgs(text.substr(keyword_length)))
            g_DataItems.push_back({std::move(item), index});
    }
}

size_t FindDataItem(int line_index)
{
    // With items of statements 3, 3 and 8, a search for 3 gives 0, for 4 gives 2 and for 9 gives
    // 3.
    return std::ranges::lower_bound(g_DataItems, line_index, {}, &DataItem::line_index) - g_DataItems.begin();
}

} // namespace host
