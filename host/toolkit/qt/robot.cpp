/*
 * Plays the user: finds gadgets and commands by number, works them through synthesized Qt events
 * or direct calls, and reports what the interface shows. Calls such as Click, Choose and Type go
 * through Reach, so they return false for a gadget that is hidden or disabled. Mouse events share
 * the held buttons in g_buttons and leave the pointer's place in g_ScriptedUser, where
 * AnswerDialogsWith also puts the responder that WorkMessage asks. The last two functions look for
 * layout faults and return them as sentences, so an empty list means none was found.
 */
#include "host/toolkit/robot.h"

#include "host/toolkit/qt/command_actions.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/input.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/qt/scripted_user.h"
#include "host/toolkit/qt/text_box.h"
#include "host/toolkit/qt/text_line.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace ui::robot {
namespace {

// Buttons held down between calls. LeftDown then RightDown leaves both set, and LeftUp then leaves
// only the right one, so a move in between carries the buttons of a drag.
Qt::MouseButtons g_buttons;

// Null unless a user could work it.
template <class Widget = QWidget>
Widget* Reach(Gadget gadget)
{
    auto* widget = Find<Widget>(gadget.id);
    return widget && widget->isVisible() && widget->isEnabled() ? widget : nullptr;
}

std::optional<CommandState> StateOf(const QAction* action)
{
    if (!action)
        return std::nullopt;
    // Only an action whose parent is a toolbar has a place to report; for others the rectangle
    // stays empty.
    const auto* toolbar = qobject_cast<const QToolBar*>(action->parent());
    return CommandState{FromQt(action->text()), action->isEnabled(), action->isChecked(),
                        toolbar ? FromQt(toolbar->actionGeometry(const_cast<QAction*>(action))) : Rect()};
}

bool Trigger(QAction* action)
{
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    // An open popup takes the input in Qt, so those still open after the action are closed, one
    // after another, before the next step.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    return true;
}

void SendKey(QWidget* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent event(type, key, modifiers, text);
    // Keys go to whatever has the focus inside the window, as from a real keyboard. TapKey looks
    // this up again for the release, so if the press moves the focus, the release arrives at the
    // newly focused widget.
    QCoreApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &event);
}

void TapKey(QWidget* window, int key, const QString& text = {})
{
    SendKey(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    SendKey(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

void SendCombination(Window window, QEvent::Type type, KeyCombination keys)
{
    if (Frame* frame = FindFrame(window.id))
        SendKey(frame, type, ToQt(keys.key), ToQt(keys.modifiers));
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint position)
{
    // The held set is updated before the event is built, since a Qt press event lists its own
    // button among those held and a release event does not.
    if (button != Qt::NoButton)
        g_buttons.setFlag(button, type != QEvent::MouseButtonRelease);
    // The pointer is where the user's mouse is, for whoever asks the desktop, and a press activates its window.
    g_ScriptedUser.pointer = FromQt(widget->mapToGlobal(position));
    if (type == QEvent::MouseButtonPress)
        QApplication::setActiveWindow(widget->window());
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, g_buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Qt passes only a real wheel's turns on to the parents.
void SendWheel(QWidget* widget, QPoint position)
{
    // Offers one notch to the widget, then to each parent in turn until one accepts it, and stops
    // after the window itself.
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QWheelEvent event(position, widget->mapToGlobal(position), {}, {0, -kWheelNotch}, g_buttons, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        if (QCoreApplication::sendEvent(widget, &event) && event.isAccepted())
            return;
    }
}

void WorkMessage(QDialog& window, const Message& message)
{
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    const bool has_icon = std::ranges::any_of(labels, [](const QLabel* label) { return !label->pixmap().isNull(); });
    const Dialog seen{Dialog::Kind::Message, message.title, message.text, FromQt(window.size()), has_icon,
                      message.icon};
    // Without an answer the message is dismissed as by Escape. A leading plus works the check box
    // first: "+Yes" clicks the box, then looks for a button whose caption, without its ampersand,
    // is "Yes".
    QString answer = ToQt(g_ScriptedUser.answer(seen).value_or("Escape"));
    if (answer.startsWith('+')) {
        window.findChild<QCheckBox*>()->click();
        answer.remove(0, 1);
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text().remove('&') == answer)
            return button->click();
    }
    // No button has that caption, so the answer "Return" becomes the Return key and anything else
    // becomes Escape.
    TapKey(&window, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
}

bool IsCaptionClipped(const QWidget* widget)
{
    // Each kind of widget needs its own test. A label is clipped when its text needs more height
    // at the present width than it has, say 48 pixels in 32. A button or check box is clipped when
    // it is narrower than its minimum hint, say 80 pixels for 90, unless it has no caption.
    if (const auto* line = dynamic_cast<const TextLine*>(widget))
        return line->IsShortened() && GadgetIdOf(line) != kNoGadget;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->heightForWidth(label->width()) > label->height();
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QCheckBox*>(widget))
        return !widget->property("text").toString().isEmpty() && widget->minimumSizeHint().width() > widget->width();
    return false;
}

} // namespace

std::optional<CommandState> FindMenuItem(Command command)
{
    return StateOf(FindMenuAction(command));
}

bool ChooseMenuItem(Command command)
{
    return Trigger(FindMenuAction(command));
}

std::optional<CommandState> FindToolbarButton(Command command)
{
    return StateOf(FindToolbarAction(command));
}

bool ClickToolbarButton(Command command)
{
    return Trigger(FindToolbarAction(command));
}

bool Click(Gadget button_or_check_box)
{
    auto* button = Reach<QAbstractButton>(button_or_check_box);
    if (button)
        button->click();
    // Tells whether there was a button to click, not what the click led to.
    return button;
}

bool Choose(Gadget gadget, int index)
{
    // An index at or past the count fails the test for its kind, so the call ends in false: a
    // combo box of 3 entries refuses index 3.
    if (auto* combo = Reach<QComboBox>(gadget); combo && index < combo->count())
        combo->setCurrentIndex(index);
    else if (auto* tree = Reach<QTreeWidget>(gadget); tree && index < tree->topLevelItemCount())
        tree->setCurrentItem(tree->topLevelItem(index));
    else if (auto* tabs = Reach<QTabWidget>(gadget); tabs && index < tabs->count())
        tabs->setCurrentIndex(index);
    else
        return false;
    return true;
}

bool DoubleClickRow(List list, int row)
{
    if (!Choose(list, row))
        return false;
    auto* tree = Find<QTreeWidget>(list.id);
    // Choose has made the row current, so the signal carries that row's item. It is emitted
    // directly, without mouse events.
    Q_EMIT tree->itemDoubleClicked(tree->currentItem(), 0);
    return true;
}

bool RightClickRow(List list, int row)
{
    if (!Choose(list, row))
        return false;
    // The position sent is (0, 0) whatever the row, so it is the selection made by Choose that
    // tells which row is meant.
    Q_EMIT FindWidget(list.id)->customContextMenuRequested({});
    return true;
}

bool Slide(RangeGadget gadget, int value)
{
    QWidget* widget = Reach(gadget);
    // setProperty returns true only for a property that the class declares, so sliders and spin
    // boxes work alike and a gadget without a value gives false.
    return widget && widget->setProperty("value", value);
}

void SelectText(TextEditor editor, int first, int length)
{
    if (auto* box = Find<TextBox>(editor.id)) {
        // Rows that are still waiting must be in the document first, as the positions count
        // characters in it. With first 4 and length 3, the anchor goes to 4 and the cursor to 7.
        box->CatchUp();
        QTextCursor selection(box->document());
        selection.setPosition(first);
        selection.setPosition(first + length, QTextCursor::KeepAnchor);
        box->setTextCursor(selection);
    }
}

bool Mouse(Gadget gadget, EventType type, Point position)
{
    QWidget* widget = Reach(gadget);
    if (!widget)
        return false;
    // A scroll area gets its mouse input through its viewport, so the position counts from the
    // viewport's corner.
    if (const auto* scrolling = qobject_cast<QAbstractScrollArea*>(widget))
        widget = scrolling->viewport();
    const QPoint at = ToQt(position);
    switch (type) {
    case EventType::MouseMove: SendMouse(widget, QEvent::MouseMove, Qt::NoButton, at); break;
    case EventType::LeftDown: SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, at); break;
    case EventType::LeftUp: SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at); break;
    case EventType::RightDown: SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, at); break;
    case EventType::RightUp: SendMouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, at); break;
    case EventType::MiddleDown: SendMouse(widget, QEvent::MouseButtonPress, Qt::MiddleButton, at); break;
    case EventType::MiddleUp: SendMouse(widget, QEvent::MouseButtonRelease, Qt::MiddleButton, at); break;
    case EventType::Click:
        // Each half goes through Reach again: if the press hides or disables the gadget, no
        // release is sent and the result is false.
        return Mouse(gadget, EventType::LeftDown, position) && Mouse(gadget, EventType::LeftUp, position);
    case EventType::DoubleClick:
        // Follows Qt's order for a double click, in which the double-click event stands in place
        // of the second press: press, release, double click, release.
        Mouse(gadget, EventType::Click, position);
        SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
        return Mouse(gadget, EventType::LeftUp, position);
    case EventType::RightClick: {
        Mouse(gadget, EventType::RightDown, position);
        Mouse(gadget, EventType::RightUp, position);
        // In Qt the request for a context menu is an event of its own beside those of the button,
        // so it has to be sent separately.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &request);
        break;
    }
    case EventType::MouseLeave: {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        break;
    }
    case EventType::Wheel: SendWheel(widget, at); break;
    default: return false;
    }
    return true;
}

bool Type(Gadget gadget, std::string_view text)
{
    QWidget* widget = Reach(gadget);
    if (!widget)
        return false;
    // TapKey delivers to the focused widget, so without this the text could go to another gadget.
    widget->setFocus();
    for (const QChar character : ToQt(text)) {
        if (character == '\n')
            TapKey(widget->window(), Qt::Key_Return, "\r");
        else
            TapKey(widget->window(), character.toUpper().unicode(), character);
    }
    return true;
}

void KeyDown(Window window, KeyCombination keys)
{
    SendCombination(window, QEvent::KeyPress, keys);
}

void KeyUp(Window window, KeyCombination keys)
{
    SendCombination(window, QEvent::KeyRelease, keys);
}

void ClickCloseBox(Window window)
{
    if (Frame* frame = FindFrame(window.id))
        frame->close();
}

void DropFiles(Window window, const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.append(QUrl::fromLocalFile(ToQt(path)));
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter({}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop({}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events only point at the data, which therefore has to live until the drop is handled.
    // The drop is sent only if sendEvent returned true for the enter event.
    if (Frame* frame = FindFrame(window.id); frame && QCoreApplication::sendEvent(frame, &enter))
        QCoreApplication::sendEvent(frame, &drop);
}

void AnswerDialogsWith(DialogResponder responder)
{
    // Replaces the whole record, so the opened locations and the pointer start out empty. An empty
    // responder makes IsPresent false again.
    g_ScriptedUser = {std::move(responder), WorkMessage};
}

const std::vector<std::string>& OpenedLocations()
{
    return g_ScriptedUser.opened_locations;
}

Picture Capture(Gadget gadget)
{
    QWidget* widget = FindWidget(gadget.id);
    return widget ? FromQt(widget->grab().toImage()) : Picture();
}

Picture Capture(Window window)
{
    Frame* frame = FindFrame(window.id);
    return frame ? FromQt(frame->grab().toImage()) : Picture();
}

std::vector<std::string> FindClippedGadgets(Window window)
{
    std::vector<std::string> faults;
    const Frame* frame = FindFrame(window.id);
    if (!frame)
        return {"there is no such window"};
    for (const QWidget* widget : frame->centralWidget()->findChildren<QWidget*>()) {
        const Gadget gadget{GadgetNumber{GadgetIdOf(widget)}};
        // GadgetIdOf gives inner parts the number of the gadget around them. Comparing with the
        // registered widget drops those parts and leaves the gadget itself.
        if (FindWidget(gadget.id) != widget || !widget->isVisible() || widget->size().isEmpty())
            continue;
        const std::string name = "gadget " + std::to_string(gadget.id) + " \"" + gadget.Text().substr(0, 40) + '"';
        if (IsCaptionClipped(widget))
            faults.push_back(name + " is too small for its text");
        // The geometry is in the parent's coordinates: in a parent 200 wide, a gadget at 150 with
        // a width of 60 reaches 210 and is reported.
        if (!widget->parentWidget()->rect().contains(widget->geometry()))
            faults.push_back(name + " sticks out of its container");
    }
    // A toolbar that is too narrow hides its last buttons behind a chevron.
    for (const QToolBar* toolbar : frame->findChildren<QToolBar*>()) {
        // The search also reaches toolbars in other windows below the frame, which are not judged
        // here.
        if (toolbar->window() != frame || !toolbar->isVisible())
            continue;
        for (QAction* action : toolbar->actions()) {
            const QWidget* button = toolbar->widgetForAction(action);
            if (!action->isSeparator() && action->isVisible() && button && !button->isVisible())
                faults.push_back("toolbar button \"" + FromQt(action->text()) + "\" does not fit");
        }
    }
    return faults;
}

std::vector<std::string> FindGadgetsOutsideTheirWindow()
{
    std::vector<std::string> faults;
    for (const HostGadgetId id : LiveGadgetIds()) {
        // The owner follows from the number, the window from where the gadget now lies. If either
        // is None there is nothing to compare.
        const HostWindowId owner = BlockOwner(id);
        const HostWindowId window = Gadget{GadgetNumber{id}}.OwnerWindow();
        if (owner != HostWindowId::None && window != HostWindowId::None && window != owner)
            faults.push_back("gadget " + std::to_string(id % kGadgetsPerWindow) + " of window " +
                             std::to_string(int(owner)) + " lies in window " + std::to_string(int(window)));
    }
    return faults;
}

} // namespace ui::robot
