/*
 * Wraps the Scintilla widget as a toolkit gadget and passes its notifications, mouse events and
 * typing to callbacks. The callbacks sit in three maps keyed by gadget id, not in the widget, so
 * they can be set before or after Create. Mouse and key events go to a filter first and reach
 * Scintilla only if the filter does not claim them. Notifications travel the other way, from
 * Scintilla's signals through one listener for each editor. Commands go straight to Scintilla
 * through Send.
 */
#include "host/toolkit/code_editor.h"

#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/registry.h"

#include <Qsci/qsciscintillabase.h>

#include <QMimeData>

#include <map>

namespace ui {
namespace {

using Kind = EditorNotification::Kind;

// One callback for each editor; setting another replaces it. Looking up an id without an entry
// adds an empty function, which the callers test before use.
std::map<HostGadgetId, std::function<void(const EditorNotification&)>> g_listeners;
std::map<HostGadgetId, std::function<bool(const Event&)>> g_mouse_filters;
std::map<HostGadgetId, std::function<bool(int, const std::function<void()>&)>> g_typing_filters;

class Editor : public QsciScintillaBase {
public:
    explicit Editor(HostGadgetId id) : id_(id)
    {
        SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
        // Turns off Scintilla's own context menu, because contextMenuEvent posts a RightClick
        // instead.
        SendScintilla(SCI_USEPOPUP, 0);
        ConnectNotifications();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A filter that returns true keeps the press from Scintilla, so the caret and the
        // selection stay as they were.
        if (!IsFiltered(event->button() == Qt::LeftButton ? EventType::LeftDown : EventType::RightDown, *event))
            QsciScintillaBase::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Other buttons skip the filter and go straight to Scintilla.
        if (event->button() != Qt::LeftButton || !IsFiltered(EventType::DoubleClick, *event))
            QsciScintillaBase::mouseDoubleClickEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !IsFiltered(EventType::LeftUp, *event))
            QsciScintillaBase::mouseReleaseEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!IsFiltered(EventType::MouseMove, *event))
            QsciScintillaBase::mouseMoveEvent(event);
    }

    // Offers plain typing to the filter before Scintilla inserts it. The filter gets the character
    // and a function that does the usual insertion, so it can act before and after it, or leave it
    // out. True means the key is dealt with; on false Scintilla handles it as usual.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Shift is not in the list, so capitals still count as typing, while shortcuts bypass the
        // filter.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Return arrives as '\r', which is not printable and so is named separately. Tab and
        // Backspace fail the test, as does a character outside the basic plane, whose text is two
        // UTF-16 units long.
        const bool typed = text.size() == 1 && (text[0].isPrint() || text[0] == '\r');
        const auto& filter = g_typing_filters[id_];
        // The function passed in refers to this event and must not be kept after the filter
        // returns.
        if (plain && typed && filter && filter(text[0].unicode(), [&] { QsciScintillaBase::keyPressEvent(event); }))
            return event->accept();
        QsciScintillaBase::keyPressEvent(event);
    }

    // Also runs for the keyboard's menu key, so the RightClick need not come from the mouse.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        Event click = MakeGadgetEvent(this, EventType::RightClick);
        click.position = {event->x(), event->y()};
        click.screen_position = {event->globalX(), event->globalY()};
        PostEvent(click);
    }

    // A dropped file is for the window to open, not a path to insert.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->ignore();
        else
            QsciScintillaBase::dragEnterEvent(event);
    }

private:
    bool IsFiltered(EventType type, const QMouseEvent& event) const
    {
        const auto& filter = g_mouse_filters[id_];
        return filter && filter(MakeMouseEvent(this, type, event));
    }

    void Notify(const EditorNotification& notification) const
    {
        if (const auto& listener = g_listeners[id_])
            listener(notification);
    }

    // The signals are connected directly, so a listener runs inside the Scintilla call that caused
    // the notification. Scintilla does not allow the text to be changed from within a Modified
    // notification.
    void ConnectNotifications()
    {
        connect(this, &Editor::SCN_MODIFIED,
                [this](int position, int flags, const char* text, int length, int lines_added, int line) {
                    // The text belongs to Scintilla and lasts only for the notification, so a
                    // listener that needs it later must copy it. It is measured by `length`, in
                    // bytes, not by a closing zero. Changes that carry no text pass null, which
                    // becomes an empty view.
                    Notify({.kind = Kind::Modified,
                            .position = position,
                            .flags = flags,
                            .length = length,
                            .lines_added = lines_added,
                            .line = line,
                            .text = text ? std::string_view(text, length) : std::string_view()});
                });
        connect(this, &Editor::SCN_CHARADDED,
                [this](int character) { Notify({.kind = Kind::CharAdded, .character = character}); });
        connect(this, &Editor::SCN_UPDATEUI, [this](int flags) { Notify({.kind = Kind::UpdateUi, .flags = flags}); });
        connect(this, &Editor::SCN_MARGINCLICK, [this](int position, int flags, int margin) {
            Notify({.kind = Kind::MarginClick, .position = position, .flags = flags, .margin = margin});
        });
        connect(this, &Editor::SCN_DOUBLECLICK, [this](int position, int line, int flags) {
            Notify({.kind = Kind::DoubleClick, .position = position, .flags = flags, .line = line});
        });
        connect(this, &Editor::SCN_DWELLSTART, [this](int position, int x, int y) {
            Notify({.kind = Kind::DwellStart, .position = position, .point = {x, y}});
        });
        connect(this, &Editor::SCN_DWELLEND, [this](int position, int x, int y) {
            Notify({.kind = Kind::DwellEnd, .position = position, .point = {x, y}});
        });
        connect(this, &Editor::SCN_STYLENEEDED,
                [this](int position) { Notify({.kind = Kind::StyleNeeded, .position = position}); });
        connect(this, &Editor::SCN_ZOOM, [this] { Notify({.kind = Kind::Zoom}); });
        connect(this, &Editor::SCN_SAVEPOINTREACHED, [this] { Notify({.kind = Kind::SavePointReached}); });
        connect(this, &Editor::SCN_SAVEPOINTLEFT, [this] { Notify({.kind = Kind::SavePointLeft}); });
        connect(this, &Editor::SCN_MODIFYATTEMPTRO, [this] { Notify({.kind = Kind::ModifyAttemptReadOnly}); });
    }

    const HostGadgetId id_;
};

} // namespace

Item CodeEditor::Create() const
{
    return RegisterGadget(id, new Editor(id));
}

// Returns 0 when the editor does not exist, which a caller cannot tell from a real answer of 0.
intptr_t CodeEditor::Send(int message, uintptr_t wparam, intptr_t lparam) const
{
    const auto* editor = Find<Editor>(id);
    if (!editor)
        return 0;
    // Font names go through ResolveFontName first, so here `lparam` must point to a
    // zero-terminated name. The resolved name lives until the end of the statement, long enough
    // for Scintilla to take its copy.
    if (message == sci::SCI_STYLESETFONT)
        return editor->SendScintilla(message, wparam, ResolveFontName(reinterpret_cast<const char*>(lparam)).c_str());
    return editor->SendScintilla(message, wparam, lparam);
}

void CodeEditor::OnNotify(std::function<void(const EditorNotification&)> listener) const
{
    g_listeners[id] = std::move(listener);
}

// Returning true claims the event and keeps it from Scintilla. The filter runs during event
// handling, moves included, so it should be quick.
void CodeEditor::FilterMouse(std::function<bool(const Event&)> filter) const
{
    g_mouse_filters[id] = std::move(filter);
}

void CodeEditor::FilterTyping(std::function<bool(int, const std::function<void()>&)> filter) const
{
    g_typing_filters[id] = std::move(filter);
}

} // namespace ui
