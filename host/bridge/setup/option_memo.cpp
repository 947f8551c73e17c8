/*
 * Keeps the options of the core images in one string of entries. They are found, replaced and
 * removed by a prefix such as "rp2350:SD=". The image's name is read from g_Board at each call, so
 * the board must stay the same between a store and the lookup that belongs to it.
 */
#include "host/bridge/setup/option_memo.h"

#include "common/text/split.h"
#include "host/devices/models/board.h"

namespace host {
namespace {

// The two RP2350 packages share a core, but each has a flash image and so options of its own.
std::string ImageName()
{
    return g_Board.core_suffix + (g_Board.rp2350b ? "b" : "");
}

bool IsKeptApart(std::string_view key)
{
    return key == "LCD" && ImageName() == "rp2350";
}

std::string EntryPrefix(std::string_view key)
{
    return ImageName() + ":" + std::string(key) + "=";
}

void RemoveEntries(const std::string& prefix)
{
    // Splitting leaves empty pieces at both ends. They are dropped, and the memo ends up either
    // empty or with a bar at each end.
    std::string kept;
    for (const std::string& entry : common::Split(g_CoreOptionMemo, '|')) {
        if (!entry.empty() && !entry.starts_with(prefix))
            kept += entry + "|";
    }
    g_CoreOptionMemo = kept.empty() ? "" : "|" + kept;
}

} // namespace

std::string LookupBoardSetting(std::string_view key)
{
    if (IsKeptApart(key))
        return g_CoreLcdPanelMemo;
    const std::string prefix = EntryPrefix(key);
    for (const std::string& entry : common::Split(g_CoreOptionMemo, '|')) {
        if (entry.starts_with(prefix))
            return entry.substr(prefix.size());
    }
    return "";
}

void StoreBoardSetting(std::string_view key, std::string_view value)
{
    if (IsKeptApart(key)) {
        g_CoreLcdPanelMemo = value;
        return;
    }
    RemoveEntries(EntryPrefix(key));
    if (!value.empty())
        g_CoreOptionMemo += (g_CoreOptionMemo.empty() ? "|" : "") + EntryPrefix(key) + std::string(value) + "|";
}

void ForgetBoardSettings()
{
    // The panel of the rp2350 image is outside the shared memo, where RemoveEntries would miss it.
    StoreBoardSetting("LCD", "");
    // The colon keeps "rp2350:" from matching the entries of "rp2350b:".
    RemoveEntries(ImageName() + ":");
}

} // namespace host
