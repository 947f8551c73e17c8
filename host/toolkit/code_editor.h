// The code editor gadget: Scintilla, driven by its own messages. Its text is UTF-8.
#pragma once

#include "host/toolkit/gadgets.h"

#include <cstdint>

namespace ui {

// SCI_GETLENGTH, SC_MARK_CIRCLE, STYLE_DEFAULT and so on, listed by the build from the installed library.
namespace sci {
enum : int {
#include "scintilla_constants.inc"
};
} // namespace sci

struct EditorNotification {
    enum class Kind {
        Modified,
        CharAdded,
        UpdateUi,
        MarginClick,
        DoubleClick,
        DwellStart,
        DwellEnd,
        Zoom,
        SavePointReached,
        SavePointLeft,
        ModifyAttemptReadOnly,
        StyleNeeded,
    };

    Kind kind;
    int position = 0;
    int flags = 0; // SC_MOD_ bits of Modified, SC_UPDATE_ bits of UpdateUi, else SCMOD_ bits
    int length = 0;
    int lines_added = 0;
    int line = 0;
    int character = 0;
    int margin = 0;
    Point point;
    std::string_view text; // inserted or deleted; valid only during the call
};

struct CodeEditor : Gadget {
    using Gadget::Gadget;

    // It raises RightClick in place of showing a menu of its own.
    Item Create() const;

    // SCI_STYLESETFONT maps the name as ResolveFontName does.
    intptr_t Send(int message, uintptr_t wparam = 0, intptr_t lparam = 0) const;
    intptr_t SendPointer(int message, uintptr_t wparam, const void* lparam) const
    {
        return Send(message, wparam, reinterpret_cast<intptr_t>(lparam));
    }

    // Unlike events, these two are called at once, from inside the editor, and also for the program's own changes.
    void OnNotify(std::function<void(const EditorNotification&)> listener) const;
    // Gets LeftDown, DoubleClick, LeftUp, RightDown and MouseMove first; true keeps one from the editor.
    void FilterMouse(std::function<bool(const Event&)> filter) const;
    // Gets each character typed without Ctrl or Alt, and Return as CR, before the editor does. The filter may have the
    // editor type it there and then by calling `type`; true keeps the editor from typing it afterwards.
    void FilterTyping(std::function<bool(int character, const std::function<void()>& type)> filter) const;
};

} // namespace ui
