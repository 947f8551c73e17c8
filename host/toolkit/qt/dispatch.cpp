// The tables from events to their handlers.
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/window.h"

#include <map>
#include <tuple>

namespace ui {
namespace {

// The kind, the object or the window, and the type.
using Route = std::tuple<EventKind, int, EventType>;

std::map<Route, Handler> g_handlers;
std::map<EventKind, std::vector<Handler>> g_observers;

// Commands, timers and gadgets are looked up by their object, other events by their window. A
// command's window plays no part, so one handler serves command 7 whichever window sent it. The On
// functions below must build the same triple, or their handlers are never found.
Route RouteOf(const Event& event)
{
    const bool has_object =
        event.kind == EventKind::Gadget || event.kind == EventKind::Command || event.kind == EventKind::Timer;
    return {event.kind, has_object ? event.object : int(event.window), event.type};
}

bool RunHandler(const Event& event)
{
    const auto found = g_handlers.find(RouteOf(event));
    if (found == g_handlers.end())
        return false;
    // A copy, since a handler that rebuilds its window replaces itself.
    const Handler handler = found->second;
    handler(event);
    return true;
}

} // namespace

void OnCommand(Command command, Handler handler)
{
    // Each route has one handler, so registering again replaces the earlier one.
    g_handlers[{EventKind::Command, int(command), EventType::None}] = std::move(handler);
}

void OnCommands(Command first, int count, std::function<void(int index)> handler)
{
    // Each command gets its own copy of the handler. With a count of 3, the third command calls it
    // with index 2.
    for (int index = 0; index < count; ++index)
        OnCommand(first + index, [handler, index] { handler(index); });
}

void OnTimer(int timer, Handler handler)
{
    g_handlers[{EventKind::Timer, timer, EventType::None}] = std::move(handler);
}

void OnGadgetEvent(HostGadgetId gadget, EventType type, Handler handler)
{
    g_handlers[{EventKind::Gadget, gadget, type}] = std::move(handler);
}

void OnWindowEvent(HostWindowId window, EventKind kind, Handler handler)
{
    g_handlers[{kind, int(window), EventType::None}] = std::move(handler);
}

void ObserveWindows(EventKind kind, Handler observer)
{
    // Observers add up instead of replacing each other, and run in the order they were added.
    g_observers[kind].push_back(std::move(observer));
}

bool HasCommandHandler(Command command)
{
    return g_handlers.contains({EventKind::Command, int(command), EventType::None});
}

bool HasHandler(HostGadgetId gadget, EventType type)
{
    return g_handlers.contains({EventKind::Gadget, gadget, type});
}

bool Dispatch(const Event& event)
{
    if (!event)
        return false;
    const bool handled = RunHandler(event);
    // A close request that no handler took hides the window. This comes before the observers,
    // which therefore see it already hidden.
    if (!handled && event.kind == EventKind::CloseRequested)
        Window(event.window).Hide();
    if (const auto found = g_observers.find(event.kind); found != g_observers.end()) {
        // The loop runs over a copy, since an observer that adds another could reallocate the list
        // under it.
        for (const Handler& observer : std::vector(found->second))
            observer(event);
    }
    return handled;
}

void RunCommand(Command command)
{
    // This goes past the queue: the handler has finished when the call returns.
    Dispatch({.kind = EventKind::Command, .window = HostWindowId::Main, .object = int(command)});
}

} // namespace ui
