/*
 * Hands the program one event at a time from a single queue, which Qt's callbacks, the timers and
 * the toolkit's own posts fill. WaitEvent first passes on keys that the input filter held back,
 * then lets Qt work through what is pending, and blocks only if the queue is still empty. Qt's
 * loop is run here from WaitEvent and DropEvents, and that is when a timer gets to queue its
 * event.
 */
#include "host/toolkit/qt/event_queue.h"

#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/input.h"
#include "host/toolkit/qt/registry.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

namespace ui {
namespace {

std::deque<Event> g_queue;
std::map<int, std::unique_ptr<QTimer>> g_timers;

bool IsSameSource(const Event& a, const Event& b)
{
    return a.kind == b.kind && a.window == b.window && a.object == b.object && a.type == b.type;
}

// Of these only the latest matters, since their handlers read the current state.
bool SupersedesItsLike(const Event& event)
{
    return event.kind == EventKind::Moved || event.kind == EventKind::Resized || event.type == EventType::MouseMove ||
           event.type == EventType::Change;
}

void PostTimerEvent(int timer)
{
    const Event event{.kind = EventKind::Timer, .window = HostWindowId::Main, .object = timer};
    // The whole queue is searched, so each timer has at most one event waiting and a short
    // interval cannot flood a slow handler.
    if (std::ranges::none_of(g_queue, [&](const Event& queued) { return IsSameSource(queued, event); }))
        g_queue.push_back(event);
}

void RunQt(QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    // Qt leaves these to a loop of its own, which never runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BlockUntilEvent(int timeout_ms)
{
    // Besides measuring the time, this timer wakes Qt, which would otherwise sleep past the limit
    // until something else happened.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    if (timeout_ms != kWaitForever)
        limit.start(timeout_ms);
    // Qt also wakes for work that posts nothing, hence the loop.
    while (g_queue.empty() && (timeout_ms == kWaitForever || limit.isActive()))
        RunQt(QEventLoop::WaitForMoreEvents);
}

} // namespace

void PostEvent(Event event)
{
    // Only the last event is replaced, which keeps the order: move, move, press becomes move,
    // press, but move, press, move stays three events.
    if (SupersedesItsLike(event) && !g_queue.empty() && IsSameSource(g_queue.back(), event))
        g_queue.pop_back();
    g_queue.push_back(std::move(event));
}

void PostWindowEvent(HostWindowId window, EventKind kind)
{
    PostEvent({.kind = kind, .window = window});
}

void PostCommand(Command command, HostWindowId window)
{
    PostEvent({.kind = EventKind::Command, .window = window, .object = int(command)});
}

Event MakeGadgetEvent(const QWidget* widget, EventType type)
{
    return {.kind = EventKind::Gadget, .window = WindowIdOf(widget), .object = GadgetIdOf(widget), .type = type};
}

Event MakeMouseEvent(const QWidget* widget, EventType type, const QSinglePointEvent& mouse)
{
    Event event = MakeGadgetEvent(widget, type);
    event.position = FromQt(mouse.position().toPoint());
    event.screen_position = FromQt(mouse.globalPosition().toPoint());
    event.left_button = mouse.buttons().testFlag(Qt::LeftButton);
    event.modifiers = FromQt(mouse.modifiers());
    return event;
}

void PostGadgetEvent(const QWidget* widget, EventType type)
{
    // MakeGadgetEvent does not check this, so a caller that posts its result directly also reports
    // changes made by the program.
    if (!ProgramChange::IsUnderWay())
        PostEvent(MakeGadgetEvent(widget, type));
}

bool IsCommandQueued()
{
    return std::ranges::any_of(g_queue, [](const Event& event) { return event.kind == EventKind::Command; });
}

Event WaitEvent(int timeout_ms)
{
    // A held key may raise no event, so keys are passed on until one does or none is left. If one
    // queues a command, the rest go on waiting behind it.
    while (g_queue.empty() && DeliverHeldKey()) {
    }
    // This also runs for a timeout of 0, so that polling still gives Qt its turn.
    if (g_queue.empty())
        RunQt(QEventLoop::AllEvents);
    if (g_queue.empty() && timeout_ms != 0)
        BlockUntilEvent(timeout_ms);
    if (g_queue.empty())
        return {};
    Event event = std::move(g_queue.front());
    g_queue.pop_front();
    return event;
}

void DropEvents()
{
    // Qt goes first, so that input it has not yet delivered is dropped as well.
    RunQt(QEventLoop::AllEvents);
    DropHeldKeys();
    // A window that has changed size must still be laid out afterwards.
    std::erase_if(g_queue, [](const Event& event) { return event.kind != EventKind::Resized; });
}

void StartTimer(int timer, int interval_ms)
{
    // Assigning destroys any earlier timer of this number, so starting it again only changes the
    // interval.
    auto& slot = g_timers[timer] = std::make_unique<QTimer>();
    QObject::connect(slot.get(), &QTimer::timeout, [timer] { PostTimerEvent(timer); });
    slot->start(interval_ms);
}

void StopTimer(int timer)
{
    g_timers.erase(timer);
}

void StopAllTimers()
{
    g_timers.clear();
}

} // namespace ui
