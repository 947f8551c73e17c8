// What every gadget can do.
#include "host/toolkit/code_editor.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/frame.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/qt/text_box.h"
#include "host/toolkit/qt/text_line.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

namespace ui {
namespace {

constexpr int kLongestUnwrappedTip = 70;

std::string EditorText(CodeEditor editor)
{
    std::string text(editor.Send(sci::SCI_GETLENGTH), '\0');
    // SCI_GETTEXT also writes a closing zero, hence the extra 1. It lands on the terminator that
    // the string keeps after its last character.
    editor.SendPointer(sci::SCI_GETTEXT, text.size() + 1, text.data());
    return text;
}

} // namespace

bool Gadget::Exists() const
{
    return FindWidget(id);
}

HostWindowId Gadget::OwnerWindow() const
{
    const QWidget* widget = FindWidget(id);
    return widget ? WindowIdOf(widget) : HostWindowId::None;
}

// The first class that matches supplies the text, so a class derived from another in this chain
// must be tested before it. An id without a widget gives an empty text.
std::string Gadget::Text() const
{
    if (const auto* line = Find<TextLine>(id))
        return FromQt(line->Text());
    if (const auto* field = Find<QLineEdit>(id))
        return FromQt(field->text());
    if (const auto* box = Find<TextBox>(id))
        return box->Contents();
    if (const auto* combo = Find<QComboBox>(id))
        return FromQt(combo->currentText());
    if (const auto* button = Find<QAbstractButton>(id))
        return FromQt(button->text());
    if (const auto* label = Find<QLabel>(id))
        return FromQt(label->text());
    // This leaves out the prefix, suffix and surrounding blanks: a box that shows "5 pt" with the
    // suffix " pt" gives "5".
    if (const auto* spin = Find<QSpinBox>(id))
        return FromQt(spin->cleanText());
    if (const auto* frame = Find<QGroupBox>(id))
        return FromQt(frame->title());
    // A list answers with cell 0 of its selected row.
    if (Find<QTreeWidget>(id))
        return List{GadgetNumber{id}}.Cell(List{GadgetNumber{id}}.Selected(), 0);
    if (Find<QsciScintillaBase>(id))
        return EditorText(CodeEditor{GadgetNumber{id}});
    return {};
}

void Gadget::SetText(std::string_view text) const
{
    // It must live until the setter has returned. Qt emits its change signals from within the
    // setter, and PostGadgetEvent drops them while this object exists, so a handler that sets a
    // text does not set itself off again.
    const ProgramChange change;
    if (auto* line = Find<TextLine>(id))
        line->SetText(ToQt(text));
    else if (auto* field = Find<QLineEdit>(id))
        field->setText(ToQt(text));
    else if (auto* box = Find<TextBox>(id))
        box->SetContents(text);
    else if (auto* combo = Find<QComboBox>(id))
        combo->setCurrentText(ToQt(text));
    else if (auto* button = Find<QAbstractButton>(id))
        button->setText(ToQt(text));
    else if (auto* label = Find<QLabel>(id))
        label->setText(ToQt(text));
    else if (auto* frame = Find<QGroupBox>(id))
        frame->setTitle(ToQt(text));
    else if (Find<QsciScintillaBase>(id))
        CodeEditor{GadgetNumber{id}}.SendPointer(sci::SCI_SETTEXT, 0, std::string(text).c_str());
}

void Gadget::Show(bool shown) const
{
    // Shown before it has a parent, a widget would become a window.
    if (QWidget* widget = FindWidget(id); widget && (!shown || widget->parentWidget()))
        widget->setVisible(shown);
}

// Looks for an explicitly hidden widget from the gadget up to, but not including, its window. A
// gadget in a hidden window therefore still counts as shown, which QWidget::isVisible would deny.
bool Gadget::IsShown() const
{
    const QWidget* widget = FindWidget(id);
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (IsExplicitlyHidden(widget))
            return false;
    }
    // Null here means that the id has no widget, which counts as not shown.
    return widget;
}

void Gadget::Enable(bool enabled) const
{
    if (QWidget* widget = FindWidget(id))
        widget->setEnabled(enabled);
}

bool Gadget::IsEnabled() const
{
    const QWidget* widget = FindWidget(id);
    // Qt also reports a widget as disabled while one of its parents is.
    return widget && widget->isEnabled();
}

void Gadget::Focus() const
{
    if (QWidget* widget = FindWidget(id))
        widget->setFocus();
}

bool Gadget::HasFocus() const
{
    const QWidget* widget = FindWidget(id);
    // The window is asked for its own focus widget, so the answer stays true while another window
    // is active. Going through GadgetIdOf lets an inner widget count for the gadget it is part of.
    return widget && GadgetIdOf(widget->window()->focusWidget()) == id;
}

void Gadget::SetTip(std::string_view text) const
{
    QWidget* widget = FindWidget(id);
    if (!widget)
        return;
    // Qt wraps a tip only when it is rich text.
    const bool wraps = text.size() > kLongestUnwrappedTip;
    // The length is counted in bytes: a tip of 70 stays plain and one of 71 wraps. The conversion
    // escapes markup, so a "<" in a long tip is shown as typed.
    widget->setToolTip(wraps ? Qt::convertFromPlainText(ToQt(text), Qt::WhiteSpaceNormal) : ToQt(text));
}

void Gadget::SetFont(const Font& font) const
{
    if (QWidget* widget = FindWidget(id))
        widget->setFont(ToQt(font));
}

void Gadget::SetColours(Colour text, Colour background) const
{
    QWidget* widget = FindWidget(id);
    if (!widget)
        return;
    // The disabled colours stay, so that a gadget that cannot be used still looks it.
    QPalette palette;
    // The palette starts empty, so a colour passed as kTransparent falls back to the inherited
    // one, even if an earlier call had set it.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            if (text != kTransparent)
                palette.setColor(group, role, ToQt(text));
        }
        for (const auto role : {QPalette::Base, QPalette::Button}) {
            if (background != kTransparent)
                palette.setColor(group, role, ToQt(background));
        }
    }
    // A text line takes its background from the Window role, and Qt paints that for a child widget
    // only with auto-fill on. A transparent background turns it off again, so the parent shows
    // through.
    if (dynamic_cast<TextLine*>(widget)) {
        palette.setColor(QPalette::Window, ToQt(background));
        widget->setAutoFillBackground(background != kTransparent);
    }
    widget->setPalette(palette);
}

void Gadget::SetCursor(Cursor cursor) const
{
    // The order must match that of Cursor, whose value is used as the index without a check.
    constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor, Qt::CrossCursor, Qt::SplitHCursor,
                                           Qt::SplitVCursor};
    if (QWidget* widget = FindWidget(id))
        widget->setCursor(kShapes[int(cursor)]);
}

Rect Gadget::Bounds() const
{
    const QWidget* widget = FindWidget(id);
    // These bounds are relative to the parent widget, while ScreenBounds converts to screen
    // coordinates.
    return widget ? FromQt(widget->geometry()) : Rect();
}

Rect Gadget::ScreenBounds() const
{
    const QWidget* widget = FindWidget(id);
    return widget ? FromQt(QRect(widget->mapToGlobal(QPoint()), widget->size())) : Rect();
}

void Gadget::Place(Rect bounds) const
{
    // A layout that runs out of room can ask for less than nothing: 40 - 50 = -10 becomes 0. After
    // SetSize the widget still moves, but Qt holds it to the fixed size.
    if (QWidget* widget = FindWidget(id))
        widget->setGeometry(bounds.x, bounds.y, std::max(bounds.width, 0), std::max(bounds.height, 0));
}

void Gadget::SetSize(Size size) const
{
    if (QWidget* widget = FindWidget(id)) {
        // This sets both the minimum and the maximum, so neither a layout nor Place can change the
        // size afterwards.
        widget->setFixedSize(ToQt(size));
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

Size Gadget::NaturalSize() const
{
    const QWidget* widget = FindWidget(id);
    // Qt answers -1 by -1 for a widget that has neither a layout nor a hint of its own.
    return widget ? FromQt(widget->sizeHint()) : Size();
}

void Gadget::OnMouse(const Handler& handler) const
{
    // This relies on the order of EventType: whatever stands from MouseMove to Wheel gets the
    // handler, including a type added between them later.
    for (int type = int(EventType::MouseMove); type <= int(EventType::Wheel); ++type)
        On(EventType(type), handler);
}

} // namespace ui
