// The one event queue of all windows, and the tables that say what each event does.
//
// Only the user raises events: a change made by the program raises none. Handlers run from Dispatch and never
// inside the toolkit, so they may open dialogs, rebuild menus and destroy their own window.
#pragma once

#include "host/toolkit/geometry.h"
#include "host/toolkit/ids.h"
#include "host/toolkit/keys.h"

#include <concepts>
#include <functional>
#include <string>
#include <vector>

namespace ui {

enum class EventKind {
    None,
    Gadget,
    Command,
    Timer,
    Activated,
    Deactivated,
    FilesDropped,
    CloseRequested,
    Moved,
    Resized,
    Wheel, // over any part of a window that has no use for it
};

// What happened to a gadget.
enum class EventType {
    None,
    Click,       // a button; a canvas or an image, when the left button comes up on it
    RightClick,  // a list, a canvas, the code editor
    DoubleClick, // a list, a canvas
    Change,      // the text, the value, the tick or the selection
    FocusIn,
    FocusOut,

    // A canvas or an image. It keeps getting moves while a button that went down on it is held.
    MouseMove,
    MouseLeave,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    MiddleDown,
    MiddleUp,
    Wheel,
};

inline constexpr int kWheelNotch = 120;

struct Event {
    EventKind kind = EventKind::None;
    HostWindowId window = HostWindowId::None;
    int object = 0; // the gadget, command or timer
    EventType type = EventType::None;

    Point position;        // of the mouse, in the gadget
    Point screen_position; // of the mouse
    bool left_button = false;
    Modifiers modifiers;
    int wheel = 0; // kWheelNotch for each notch away from the user
    std::vector<std::string> files;

    explicit operator bool() const { return kind != EventKind::None; }
};

inline constexpr int kWaitForever = -1;

// The next event, or none once the time has passed. The windows repaint meanwhile; 0 does not wait.
Event WaitEvent(int timeout_ms = kWaitForever);

// Lets the windows repaint and forgets what the user has done, for waits that must not be disturbed.
void DropEvents();

void PostCommand(Command command, HostWindowId window = HostWindowId::Main);

// A timer has at most one event in the queue, however late that is taken.
void StartTimer(int timer, int interval_ms);
void StopTimer(int timer);

// Any function that takes the event or nothing. A result is ignored.
class Handler {
public:
    Handler() = default;

    template <std::invocable<const Event&> Function>
    requires(!std::same_as<Function, Handler> && !std::invocable<Function>) Handler(Function function)
        : function_(std::move(function))
    {
    }

    template <std::invocable Function>
    Handler(Function function) : function_([function](const Event&) mutable { function(); })
    {
    }

    void operator()(const Event& event) const
    {
        if (function_)
            function_(event);
    }

private:
    std::function<void(const Event&)> function_;
};

// Each of these replaces the earlier handler of the same event. Gadget and Window have more.
void OnCommand(Command command, Handler handler);
void OnCommands(Command first, int count, std::function<void(int index)> handler);
void OnTimer(int timer, Handler handler);
void OnGadgetEvent(HostGadgetId gadget, EventType type, Handler handler);
void OnWindowEvent(HostWindowId window, EventKind kind, Handler handler);

// Observers see the events of every window, after the window's own handler.
void ObserveWindows(EventKind kind, Handler observer);

// Runs the event's handler. False when it has none.
bool Dispatch(const Event& event);

// Whether choosing the command would reach a handler.
bool HasCommandHandler(Command command);

// Runs the command's handler now, as if its menu item had been chosen.
void RunCommand(Command command);

} // namespace ui
