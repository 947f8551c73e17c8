/*
 * Lets the host's thread see variables that only the firmware's thread may read while a program
 * runs. At rest the host evaluates directly. Otherwise it raises an atomic flag and takes the last
 * published text, and ServeLiveRequests later answers on the firmware's thread. The texts pass
 * under one lock, while the flags stay outside it, so a line with no request pending costs two
 * relaxed loads.
 */
#include "firmware/debugger/live_values.h"

#include "firmware/sim/core_api.h"
#include "firmware/debugger/debugger.h"
#include "firmware/debugger/exchange.h"
#include "firmware/debugger/references.h"
#include "firmware/debugger/variable_list.h"

#include <mutex>
#include <utility>

namespace fw {
namespace {

using Expression = BoundedText<127>;

struct LiveValue {
    Expression expression;
    BoundedText<299> text;
    bool is_value = false;
    bool is_wanted = false;
};

constinit std::atomic<bool> s_list_wanted = false;
constinit std::atomic<bool> s_values_wanted = false;

constinit SpinLock s_live_lock; // for all that follows
constinit BoundedText<65535> s_live_vars;
constinit bool s_has_live_vars = false;
constinit LiveValue s_live_val[32];
// Slots are reused in turn: with all 32 taken, the next new expression replaces the oldest.
constinit size_t s_live_next = 0;

bool TakeRequest(std::atomic<bool>& wanted)
{
    // The plain load spares the costlier exchange when nothing is asked. The flag is cleared
    // before the work starts, so a request that arrives meanwhile is served next time.
    return wanted.load(std::memory_order_relaxed) && wanted.exchange(false);
}

void PublishList()
{
    // The list is built before the lock is taken, so the host waits only for the copy.
    const std::string text = ListVariablesForDebugger(0);
    const std::lock_guard lock(s_live_lock);
    s_live_vars = text;
    s_has_live_vars = true;
}

void PublishValues()
{
    // Held during evaluation as well, because the expression is a view into a slot that
    // RequestValue could otherwise overwrite.
    const std::lock_guard lock(s_live_lock);
    for (LiveValue& live : s_live_val) {
        if (!std::exchange(live.is_wanted, false))
            continue;
        const DebugValueText result = EvaluateForDebugger(live.expression.View());
        live.text = result.text;
        live.is_value = result.is_value;
    }
}

DebugValueText RequestValue(std::string_view expression)
{
    // A longer expression would be stored cut, would not match itself on the next call and would
    // use up a slot each time.
    if (expression.size() > Expression::kCapacity)
        return {"(too long)", false};
    const std::lock_guard lock(s_live_lock);
    LiveValue* live = std::ranges::find(s_live_val, expression, [](const LiveValue& v) { return v.expression.View(); });
    if (live == std::end(s_live_val)) {
        live = &s_live_val[s_live_next++ % std::size(s_live_val)];
        live->expression = expression;
        // Hides the answer to the slot's former expression until the firmware has made a new one.
        live->text = "...";
        live->is_value = false;
    }
    s_values_wanted = live->is_wanted = true;
    return {std::string(live->text.View()), live->is_value};
}

} // namespace

void ServeLiveRequests()
{
    if (TakeRequest(s_list_wanted))
        PublishList();
    if (TakeRequest(s_values_wanted))
        PublishValues();
}

void ForgetLiveValues()
{
    // A request still flagged does no harm: the slots are no longer marked as wanted, so
    // PublishValues passes over them.
    const std::lock_guard lock(s_live_lock);
    s_has_live_vars = false;
    std::ranges::fill(s_live_val, LiveValue{});
}

} // namespace fw

using namespace fw;

int qln_dbg_vars(int view, char* buf, int size)
{
    if (!buf || size < 2)
        return -1;
    if (IsFirmwareAtRest())
        return CopyToBuffer(ListVariablesForDebugger(view), buf, size);
    // This call gets the previous list, or -1 if there is none yet; the fresh one is for a later
    // call. A running program is listed only as it is now, so view counts only at rest.
    s_list_wanted = true;
    const std::lock_guard lock(s_live_lock);
    return s_has_live_vars ? CopyToBuffer(s_live_vars.View(), buf, size) : -1;
}

int qln_dbg_value(const char* expr, int view, char* buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    const std::string_view expression = expr ? expr : "";
    const DebugValueText result = IsFirmwareAtRest() ? EvaluateForDebugger(expression, view) : RequestValue(expression);
    CopyToBuffer(result.text, buf, size);
    return result.is_value;
}
