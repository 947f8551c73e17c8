/*
 * Tracks scalar variables from line to line and rebuilds an earlier state on request.
 * FollowVariables() compares slots with s_shadow; CheckSlot() logs the old record of each one that
 * differs and then updates the shadow. ViewScalars() copies the shadow to s_view and puts old
 * records back, newest first. The log is a ring, so s_followed_since marks how far back it can
 * still be trusted to be complete.
 */
#include "firmware/debugger/variable_history.h"

#include "firmware/debugger/debugger.h"

#include <cstring>

namespace fw {
namespace {

constexpr int kLogSize = 2048;

// A variable that takes the place of an erased one leaves the count as it was.
constexpr int kLinesBetweenFullScans = 64;

struct Change {
    int64_t line_index; // of the line that made it
    int slot;
    ScalarRecord before;
};

constinit ScalarRecord s_shadow[kVariableSlots];
constinit ScalarRecord s_view[kVariableSlots];
constinit int s_active[kVariableSlots] = {}; // the global slots that are in use in the shadow
constinit int s_active_n = 0;
constinit int s_locals_n = 0; // local slots are used from 0 up
// No count equals -1, so the next CheckGlobals() makes a full scan.
constinit int s_globals_at_scan = -1;
constinit int s_lines_since_scan = 0;

constinit Change s_log[kLogSize] = {};
constinit int64_t s_log_n = 0;
constinit int64_t s_next_line = 0;      // if the next call names another, lines were left out
constinit int64_t s_followed_since = 0; // the oldest line before which the log knows the variables

bool HoldsScalar(VarSlot& slot)
{
    return IsShownSlot(slot) && !slot.IsArray() && slot.ValueType() != kTypeStruct;
}

std::string_view ValueBytes(VarSlot& slot)
{
    return StoredValue{static_cast<const uint8_t*>(slot.Data()), slot.ValueType()}.Bytes();
}

bool IsSameVariable(const ScalarRecord& record, const VarSlot& slot)
{
    // A slot can be given to another variable, so the type, level and name together tell whether
    // it still holds the same one.
    return record.type == slot.type && record.level == slot.level &&
           std::memcmp(record.slot_name, slot.name, kSlotNameSize) == 0;
}

bool IsUpToDate(const ScalarRecord& record, VarSlot& slot)
{
    return HoldsScalar(slot) ? IsSameVariable(record, slot) && record.Value().Bytes() == ValueBytes(slot)
                             : !record.InUse();
}

void Update(ScalarRecord& record, VarSlot& slot)
{
    if (!HoldsScalar(slot)) {
        record.type = 0;
        return;
    }
    // Name and scope are built again only for a different variable; for the same one just the
    // value is copied.
    if (!IsSameVariable(record, slot)) {
        record.type = slot.type;
        record.level = slot.level;
        std::memcpy(record.slot_name, slot.name, kSlotNameSize);
        record.name = SlotDisplayName(slot);
        record.scope = ScopeName(slot.level);
    }
    ValueBytes(slot).copy(reinterpret_cast<char*>(record.bytes), sizeof record.bytes);
}

void CheckSlot(int index, int64_t line_index)
{
    if (IsUpToDate(s_shadow[index], *g_slotrec[index]))
        return;
    Change& change = s_log[s_log_n % kLogSize];
    if (s_log_n++ >= kLogSize)
        s_followed_since = std::max(s_followed_since, change.line_index + 1);
    change = {line_index, index, s_shadow[index]};
    Update(s_shadow[index], *g_slotrec[index]);
}

void CheckGlobals(int64_t line_index)
{
    // While the count of globals stands still, 63 calls check just the active slots and the 64th
    // scans the whole table.
    if (g_Globalvarcnt == s_globals_at_scan && ++s_lines_since_scan < kLinesBetweenFullScans) {
        for (const int index : std::span(s_active, s_active_n))
            CheckSlot(index, line_index);
        return;
    }
    s_globals_at_scan = g_Globalvarcnt;
    s_lines_since_scan = s_active_n = 0;
    for (int index = 0; index < kVariableSlots; ++index) {
        CheckSlot(index, line_index);
        if (s_shadow[index].InUse() && index >= maxlocalvars)
            s_active[s_active_n++] = index;
    }
}

} // namespace

void FollowVariables(int64_t line_index)
{
    // Changes made during skipped lines cannot be dated, so no view may go back beyond this line.
    if (line_index != s_next_line)
        s_followed_since = line_index;
    s_next_line = line_index + 1;

    // The larger count also covers slots that a finished routine gave up, which must be cleared in
    // the shadow. What is found was done by the line before this one.
    for (int index = 0; index < std::max(s_locals_n, g_Localvarcnt); ++index)
        CheckSlot(index, line_index - 1);
    s_locals_n = g_Localvarcnt;
    CheckGlobals(line_index - 1);
}

ScalarView ViewScalars(int lines_back)
{
    if (lines_back <= 0) {
        for (int index = 0; index < kVariableSlots; ++index) {
            // An empty type makes Update() take the name and scope afresh, whatever an earlier
            // view left in the record.
            s_view[index].type = 0;
            Update(s_view[index], *g_slotrec[index]);
        }
        return {s_view, false};
    }

    std::ranges::copy(s_shadow, s_view);
    const int64_t wanted = std::max<int64_t>(RecordedLineCount() - 1 - lines_back, 0);
    const int64_t reached = std::max(wanted, s_followed_since);
    for (int64_t entry = s_log_n - 1; entry >= std::max<int64_t>(s_log_n - kLogSize, 0); --entry) {
        const Change& change = s_log[entry % kLogSize];
        if (change.line_index < reached)
            break;
        // Going from new to old, the oldest change to a slot is put back last and wins.
        s_view[change.slot] = change.before;
    }
    return {s_view, reached > wanted};
}

void ForgetVariableHistory()
{
    for (ScalarRecord& record : s_shadow)
        record.type = 0;
    s_active_n = s_locals_n = 0;
    s_globals_at_scan = -1;
    s_log_n = s_next_line = s_followed_since = 0;
}

} // namespace fw
