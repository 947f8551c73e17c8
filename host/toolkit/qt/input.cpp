/*
 * Sees the application's events before its widgets do, and keeps the state of keys, locks and
 * mouse buttons from them. A key press is recorded, then held back if a command is queued, turned
 * into a command if it is a shortcut, or left to the widget. WaitEvent later calls DeliverHeldKey,
 * which sends a held key through the same filter again; g_delivering_held_key keeps it from being
 * recorded or held a second time.
 */
#include "host/toolkit/qt/input.h"

#include "host/toolkit/desktop.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/registry.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>

#include <bitset>
#include <deque>
#include <map>
#include <memory>

namespace ui {
namespace {

// The window, the gadget that must have the focus (or none) and the keys.
using ShortcutKey = std::tuple<HostWindowId, HostGadgetId, KeyCombination>;

struct HeldKey {
    // This turns null when the window is destroyed, and the key is then discarded.
    QPointer<QWidget> window;
    // A clone, since Qt's own event does not outlive its delivery.
    std::unique_ptr<QKeyEvent> event;
};

std::map<ShortcutKey, Command> g_shortcuts;
std::bitset<kKeyCodeCount> g_keys_down;
// Unlike g_keys_down, a bit here outlasts the release until WasKeyPressed reads it, so a short tap
// between two checks is not missed.
std::bitset<kKeyCodeCount> g_keys_pressed;
bool g_caps_lock = false;
bool g_num_lock = false;
bool g_scroll_lock = false;
Qt::MouseButtons g_mouse_buttons;
std::deque<HeldKey> g_held_keys;
bool g_delivering_held_key = false;

// Left and right are told apart by their X11 key codes.
Key SidedModifier(Key key, quint32 position)
{
    switch (key) {
    case Key::Shift: return position == 62 ? Key::RightShift : Key::LeftShift;
    case Key::Control: return position == 105 ? Key::RightControl : Key::LeftControl;
    case Key::Alt: return position == 108 ? Key::RightAlt : Key::LeftAlt;
    default: return Key::None;
    }
}

// The Windows keys have no common code for both: the left one is Meta itself.
Key SidedMeta(Key key, quint32 position)
{
    return key == Key::Meta && position == 134 ? Key::RightMeta : key;
}

void SetKeyState(Key key, bool down)
{
    if (key == Key::None)
        return;
    g_keys_down[int(key)] = down;
    if (down)
        g_keys_pressed[int(key)] = true;
}

void TrackKey(const QKeyEvent& event)
{
    // A key that repeats stays down, and its repeats would toggle the lock states again.
    if (event.isAutoRepeat())
        return;
    const bool down = event.type() == QEvent::KeyPress;
    const Key key = SidedMeta(KeyOf(event), event.nativeScanCode());
    SetKeyState(key, down);
    if (down && key == Key::NumLock)
        g_num_lock = !g_num_lock;
    if (down && key == Key::ScrollLock)
        g_scroll_lock = !g_scroll_lock;
    // A modifier is recorded twice: the right Shift, at position 62, sets both Key::Shift and
    // Key::RightShift. For other keys SidedModifier gives None, which SetKeyState ignores.
    SetKeyState(SidedModifier(key, event.nativeScanCode()), down);
    // Pause with Control counts as Cancel. Releasing Pause clears it, whether or not Control is
    // still down.
    if (key == Key::Pause)
        SetKeyState(Key::Cancel, down && event.modifiers().testFlag(Qt::ControlModifier));
    // A typed letter betrays Caps Lock: "A" without Shift or "a" with Shift means on, "A" with
    // Shift means off.
    if (const QString text = event.text(); down && text.size() == 1 && text[0].isLetter())
        g_caps_lock = text[0].isUpper() != event.modifiers().testFlag(Qt::ShiftModifier);
}

// An open menu, drop-down list or dialog has the keyboard to itself.
bool IsKeyboardTaken(const QWidget* receiver)
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
           qobject_cast<const QMenuBar*>(receiver);
}

bool ApplyShortcut(const QWidget* receiver, const QKeyEvent& event)
{
    const HostWindowId window = WindowIdOf(receiver);
    const KeyCombination keys(KeyOf(event), FromQt(event.modifiers()));
    // A shortcut tied to the focused gadget goes before one for the whole window with the same
    // keys.
    for (const HostGadgetId focused : {GadgetIdOf(receiver), kNoGadget}) {
        if (const auto found = g_shortcuts.find({window, focused, keys}); found != g_shortcuts.end()) {
            PostCommand(found->second, window);
            return true;
        }
    }
    return false;
}

// True when the widget must not get the key.
bool FilterKey(QWidget* receiver, const QKeyEvent& event)
{
    if (!g_delivering_held_key)
        TrackKey(event);
    // Releases are never held or taken as shortcuts.
    if (event.type() != QEvent::KeyPress || IsKeyboardTaken(receiver))
        return false;
    // Once one key waits, later ones must wait too, even after the command has left the queue, or
    // they would overtake it.
    if (!g_delivering_held_key && (!g_held_keys.empty() || IsCommandQueued())) {
        g_held_keys.push_back({receiver->window(), std::unique_ptr<QKeyEvent>(event.clone())});
        return true;
    }
    return ApplyShortcut(receiver, event);
}

void ReportFocus(const QWidget* widget, EventType type)
{
    // This does not go through PostGadgetEvent, so focus moved by the program is reported too.
    if (HasHandler(GadgetIdOf(widget), type))
        PostEvent(MakeGadgetEvent(widget, type));
}

class InputFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // Qt sends input to the native window object first, and counting it there would record a
        // key twice.
        if (!receiver->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return FilterKey(widget, *static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        // The buttons are those after the event, so a release no longer includes its own button.
        case QEvent::MouseMove: g_mouse_buttons = static_cast<QMouseEvent*>(event)->buttons(); break;
        case QEvent::FocusIn: ReportFocus(widget, EventType::FocusIn); break;
        case QEvent::FocusOut: ReportFocus(widget, EventType::FocusOut); break;
        default: break;
        }
        return false;
    }
};

} // namespace

void InstallInputFilter()
{
    qApp->installEventFilter(new InputFilter(qApp));
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](const QWindow* window) {
        // Without a focused window the releases go elsewhere, and the keys would seem to stay
        // down.
        if (!window)
            g_keys_down.reset();
    });
}

bool DeliverHeldKey()
{
    if (g_held_keys.empty())
        return false;
    const HeldKey held = std::move(g_held_keys.front());
    // The key leaves the queue before it is sent, since its delivery can run code that changes the
    // queue.
    g_held_keys.pop_front();
    if (held.window) {
        g_delivering_held_key = true;
        // The key goes to the widget that has the focus now, not when it was typed, so it follows
        // a focus that the command moved.
        QWidget* focused = held.window->focusWidget();
        QCoreApplication::sendEvent(focused ? focused : held.window.data(), held.event.get());
        g_delivering_held_key = false;
    }
    // Also true when the window was gone, so that WaitEvent goes on to the next key.
    return true;
}

void DropHeldKeys()
{
    g_held_keys.clear();
}

bool IsKeyDown(Key key)
{
    return g_keys_down[size_t(key) % kKeyCodeCount];
}

bool WasKeyPressed(Key key)
{
    // This is a reference into the bitset, so the value must be copied before the assignment
    // clears the stored bit.
    auto pressed = g_keys_pressed[size_t(key) % kKeyCodeCount];
    const bool was_pressed = pressed;
    pressed = false;
    return was_pressed;
}

bool IsCapsLockOn()
{
    return g_caps_lock;
}

bool IsLockOn(Key key)
{
    if (key == Key::CapsLock)
        return g_caps_lock;
    return key == Key::NumLock ? g_num_lock : key == Key::ScrollLock && g_scroll_lock;
}

bool HasKeyboardFocus()
{
    return QApplication::activeWindow() != nullptr;
}

bool IsMouseButtonDown(MouseButton button)
{
    constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    return g_mouse_buttons.testFlag(kButtons[int(button)]);
}

void Window::AddShortcut(KeyCombination keys, Command command) const
{
    g_shortcuts[{id, kNoGadget, keys}] = command;
}

void Window::AddShortcut(Gadget focused, KeyCombination keys, Command command) const
{
    g_shortcuts[{id, focused.id, keys}] = command;
}

void Window::AddShortcuts(std::span<const Shortcut> shortcuts) const
{
    for (const Shortcut& shortcut : shortcuts)
        AddShortcut(shortcut.keys, shortcut.command);
}

void Window::RemoveShortcut(KeyCombination keys) const
{
    // Shortcuts tied to a gadget have another key in the map and stay.
    g_shortcuts.erase({id, kNoGadget, keys});
}

} // namespace ui
