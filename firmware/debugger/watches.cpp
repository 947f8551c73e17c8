/*
 * Keeps the watches and tests them as the program runs. TestWatches() goes through the slots in
 * use; TestWatch() finds the expression anew, gets the old and new value from ReadScalar() or
 * ReadArray(), and asks the shared condition code whether that fires. The first hit of a pass is
 * stored with its message until qln_dbg_watch_hit() collects it. The exported calls and the tests
 * share this state under s_watch_lock.
 */
#include "firmware/debugger/watches.h"

#include "common/basic/watch_condition.h"
#include "firmware/sim/core_api.h"
#include "firmware/debugger/debugger.h"
#include "firmware/debugger/exchange.h"
#include "firmware/debugger/references.h"
#include "firmware/sim/runtime/kept.h"

#include <mutex>
#include <utility>

namespace fw {

// Atomic because HasWatches() reads it without the lock, which spares a program with no watches
// the locking at each line.
constinit std::atomic<int> s_dw_n = 0;

namespace {

using common::WatchCondition;

constexpr int kWatchSlots = 16;
constexpr int kNoHit = -1;

struct Watch {
    BoundedText<63> expression;
    WatchCondition condition = WatchCondition::None;
    BoundedText<127> target;

    bool is_seen = false;
    // The longest string has 255 characters, which with two quotes makes 257.
    BoundedText<257> previous;           // as it is shown, a string with its quotes
    const uint8_t* array_data = nullptr; // where the snapshot was taken
};

constinit SpinLock s_watch_lock; // for all that follows
constinit Watch s_dw[kWatchSlots];
constinit int s_dw_hit = kNoHit;
constinit BoundedText<400> s_dw_msg;
QLN_KEPT std::string s_snapshots[kWatchSlots];

// What has become of a watched value since the line before.
struct Step {
    std::string before;
    std::string now;
    std::string element; // of a whole array
};

common::WatchedValue ToWatchedValue(std::string_view text)
{
    // Text() quotes strings and not numbers, so the first character tells them apart.
    if (text.starts_with('"'))
        return {text.substr(1, text.size() - 2), 0, true};
    return {text, common::ParseWatchNumber(text), false};
}

std::optional<Step> ReadScalar(Watch& watch, const StoredValue& value)
{
    Step step{std::string(watch.previous.View()), value.Text()};
    watch.previous = step.now;
    // The first reading just records the value, as there is nothing to compare it with. Later ones
    // return a step even if the value is unchanged, and the condition decides.
    return std::exchange(watch.is_seen, true) ? std::optional(std::move(step)) : std::nullopt;
}

// The first element that differs from the snapshot.
std::optional<Step> ReadArray(Watch& watch, std::string& snapshot, const DebugReference& reference)
{
    const StoredValue& array = *reference.whole_array;
    const std::string_view bytes(reinterpret_cast<const char*>(array.data), array.ElementCount() * array.element_size);
    // An array that has moved or changed size gets a new snapshot and no comparison. The exchange
    // stands first so that the new address is stored in either case.
    const bool is_same_array =
        std::exchange(watch.array_data, array.data) == array.data && snapshot.size() == bytes.size();
    if (is_same_array && snapshot == bytes)
        return std::nullopt;

    const std::string old_bytes = std::exchange(snapshot, bytes);
    for (int position = 0; is_same_array && position < array.ElementCount(); ++position) {
        // `now` starts at the named part of the first element. With elements of 24 bytes and a
        // member at offset 8, position 2 is at byte 56 of both the array and the snapshot.
        StoredValue now = reference.value;
        now.data += position * array.element_size;
        StoredValue before = now;
        before.data = reinterpret_cast<const uint8_t*>(old_bytes.data()) + (now.data - array.data);
        // The snapshot covers whole elements, so it may differ in another member or in bytes past
        // a string's end while the named part is the same.
        if (before.Bytes() == now.Bytes())
            continue;
        std::string element(watch.expression.View());
        const size_t open = element.find('(');
        // Puts the indices in place of the empty brackets: "P().X" becomes "P(2).X".
        element.replace(open, element.find(')') - open + 1, array.IndicesText(position));
        return Step{before.Text(), now.Text(), element};
    }
    return std::nullopt;
}

// The message, or empty when the watch does not fire.
std::string TestWatch(int slot)
{
    Watch& watch = s_dw[slot];
    if (watch.condition == WatchCondition::None)
        return "";
    const DebugReference reference = FindDebugReference(watch.expression.View());
    // A variable that does not exist yet, or is out of reach, does not fire, and what was last
    // seen of it stays.
    if (!reference.problem.empty())
        return "";
    const std::optional<Step> step =
        reference.whole_array ? ReadArray(watch, s_snapshots[slot], reference) : ReadScalar(watch, reference.value);
    if (!step)
        return "";
    const common::WatchedValue before = ToWatchedValue(step->before);
    const common::WatchedValue now = ToWatchedValue(step->now);
    if (!common::WatchFires(watch.condition, watch.target.View(), before, now))
        return "";
    return common::DescribeWatchHit(watch.expression.View(), watch.condition, step->element, before.text, now.text);
}

void ForgetSeenValue(Watch& watch)
{
    // The old value and snapshot may stay: with these two cleared, the next reading replaces them
    // without comparing.
    watch.is_seen = false;
    watch.array_data = nullptr;
}

} // namespace

bool TestWatches()
{
    if (!HasWatches())
        return false;
    const std::lock_guard lock(s_watch_lock);
    bool has_fired = false;
    for (int slot = 0; slot < s_dw_n; ++slot) {
        // The later watches are still tested after a hit, so that their stored values keep up with
        // the line. The lowest slot that fires supplies the message.
        if (const std::string message = TestWatch(slot); !message.empty() && !std::exchange(has_fired, true)) {
            s_dw_hit = slot;
            s_dw_msg = message;
        }
    }
    return has_fired;
}

} // namespace fw

using namespace fw;

void qln_dbg_watch_set(int slot, const char* expr, int cond, const char* target)
{
    if (slot < 0 || slot >= kWatchSlots)
        return;
    qln_dbg_on = true;
    const std::lock_guard lock(s_watch_lock);
    Watch& watch = s_dw[slot];
    watch.expression = expr ? expr : "";
    watch.target = target ? target : "";
    // An empty or null expression clears the slot.
    watch.condition = watch.expression.View().empty() ? WatchCondition::None : common::ToWatchCondition(cond);
    ForgetSeenValue(watch);

    // Slots below the highest one may be empty: with slot 4 alone in use the count is 5, and
    // TestWatch() passes over the first four.
    int count = kWatchSlots;
    while (count > 0 && s_dw[count - 1].condition == WatchCondition::None)
        --count;
    s_dw_n = count;
}

int qln_dbg_watch_hit(char* buf, int size)
{
    const std::lock_guard lock(s_watch_lock);
    if (buf && size > 0)
        CopyToBuffer(s_dw_msg.View(), buf, size);
    // Collecting a hit clears it, with or without a buffer, so each is reported once.
    return std::exchange(s_dw_hit, kNoHit);
}

void qln_dbg_watch_restart()
{
    const std::lock_guard lock(s_watch_lock);
    // Expressions and conditions stay; the first reading after a restart is recorded and not
    // compared with the last run.
    std::ranges::for_each(s_dw, ForgetSeenValue);
    s_dw_hit = kNoHit;
    s_dw_msg = "";
}
