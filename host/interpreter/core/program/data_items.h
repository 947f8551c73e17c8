// The program's DATA items, which are collected before it runs and evaluated only when they are read.
#pragma once

#include <string>
#include <vector>

namespace host {

struct DataItem {
    std::u16string text; // as written
    int line_index;      // of its DATA statement
};

inline std::vector<DataItem> g_DataItems;

// The item that READ takes next.
inline size_t g_DataPointer = 0;

void CollectDataItems();

// The first item at or after that record; the number of items when there is none.
size_t FindDataItem(int line_index);

} // namespace host
