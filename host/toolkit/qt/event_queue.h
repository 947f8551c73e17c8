// The toolkit's side of the event queue.
#pragma once

#include "host/toolkit/events.h"

#include <QMouseEvent>
#include <QWidget>

namespace ui {

void PostEvent(Event event);
void PostWindowEvent(HostWindowId window, EventKind kind);

// An event of the gadget that the widget is, or is part of.
Event MakeGadgetEvent(const QWidget* widget, EventType type);
Event MakeMouseEvent(const QWidget* widget, EventType type, const QSinglePointEvent& mouse);
void PostGadgetEvent(const QWidget* widget, EventType type);

bool HasHandler(HostGadgetId gadget, EventType type);
bool IsCommandQueued();
void StopAllTimers();

// While one exists, Qt's signals of change come from the program and raise no event.
class ProgramChange {
public:
    ProgramChange() { ++depth_; }
    ~ProgramChange() { --depth_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

    static bool IsUnderWay() { return depth_ > 0; }

private:
    static inline int depth_ = 0;
};

} // namespace ui
