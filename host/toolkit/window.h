// Windows. Like a gadget, a Window is only a number; one that does not exist ignores every change.
#pragma once

#include "host/toolkit/gadgets.h"

#include <span>

namespace ui {

// Every window but the main one starts centred on it, but for device windows, which start in a cascade down from its
// code pane, below its menu bar and toolbar. All start hidden. Only dialogs and small tools stay above the main
// window; the others stack as the user clicks them, and minimise alone.
enum class WindowStyle {
    Main,
    Resizable,
    Tool,      // fixed size
    Device,    // as Tool, but showing it leaves the focus where it is
    Dialog,    // fixed size, no minimise box
    SmallTool, // fixed size, small caption
};

struct Shortcut {
    KeyCombination keys;
    Command command;
};

struct Window {
    constexpr Window(HostWindowId id) : id(id) {}

    // The window is never smaller than its content needs, so a width or height of 0 means "just enough".
    // Its close box hides it, unless OnClose says otherwise.
    void Create(std::string_view title, Size size, WindowStyle style, Item content) const;
    void Destroy() const;
    bool Exists() const;

    void Show(bool shown = true) const; // a minimised window is restored
    void ShowWithoutFocus() const;
    void Hide() const { Show(false); }
    void Activate() const; // shows it, in front and with the focus
    bool IsShown() const;
    bool IsActive() const;
    bool IsUnderMouse() const;

    void Maximise() const;
    void Restore() const;
    bool IsMaximised() const;
    bool IsMinimised() const;

    std::string Title() const;
    void SetTitle(std::string_view title) const;
    void SetAlwaysOnTop(bool on_top) const;
    bool IsAlwaysOnTop() const;

    // The place is that of the frame on the screen; the size is that inside the frame.
    Rect Bounds() const;
    void Move(Point place) const;
    void Resize(Size size) const;
    void SetMinimumSize(Size size) const;
    void CenterOnMainWindow() const;

    // What the menu bar, the toolbar and the status bar leave.
    Size ContentSize() const;
    // Takes a gadget from wherever it is into this window's Fixed content.
    void Adopt(Gadget gadget) const;

    // A shortcut works while its window is the active one, and keeps its key from the gadgets.
    void AddShortcut(KeyCombination keys, Command command) const;
    void AddShortcuts(std::span<const Shortcut> shortcuts) const;
    void RemoveShortcut(KeyCombination keys) const;
    // A shortcut that holds only while the gadget has the focus.
    void AddShortcut(Gadget focused, KeyCombination keys, Command command) const;

    // A width of 0 takes the rest.
    void CreateStatusBar(const std::vector<int>& field_widths) const;
    void SetStatusText(int field, std::string_view text) const;
    std::string StatusText(int field) const;
    void FillStatusField(int field, Item gadget) const;

    void AcceptDroppedFiles() const;

    // These may come before Create.
    void On(EventKind kind, Handler handler) const { OnWindowEvent(id, kind, std::move(handler)); }
    void OnClose(Handler handler) const { On(EventKind::CloseRequested, std::move(handler)); }
    void OnResize(Handler handler) const { On(EventKind::Resized, std::move(handler)); }

    HostWindowId id;
};

inline constexpr Window kMainWindow{HostWindowId::Main};

// What most tool windows offer, so that a program can be run and stopped from them.
inline constexpr Shortcut kRunShortcuts[] = {
    {Key::F5, Command::Run},
    {Key::Escape, Command::Break},
    {Shift(Key::F5), Command::Stop},
};

} // namespace ui
