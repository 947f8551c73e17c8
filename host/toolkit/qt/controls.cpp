// Labels, buttons, fields, combos, ranges and containers.
#include "common/text/typed_number.h"
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/qt/text_line.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>

namespace ui {
namespace {

constexpr int kFrameMargin = 8;

// A button that may be as narrow as its caption, where the style would insist on a standard width.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // The caption is measured with TextShowMnemonic, so the & that marks a shortcut letter adds no
    // width.
    QSize minimumSizeHint() const override
    {
        constexpr int kPadding = 10;
        return {fontMetrics().size(Qt::TextShowMnemonic, text()).width() + kPadding, sizeHint().height()};
    }

    QSize sizeHint() const override
    {
        constexpr int kPadding = 24;
        // The height of 0 leaves the style's height as it is; only the width is raised to the
        // caption plus padding.
        return QPushButton::sizeHint().expandedTo(
            {fontMetrics().size(Qt::TextShowMnemonic, text()).width() + kPadding, 0});
    }
};

// Reads the forms of common/text/typed_number.h, and shows its value in decimal.
class TypedNumberSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // A number outside the range is Intermediate, not Invalid, because further typing may bring it
    // inside. With a range of 10 to 500, "5" is Intermediate, "50" Acceptable and "501"
    // Intermediate again. Invalid makes Qt refuse the keystroke, so it is kept for text that
    // cannot become a number.
    QValidator::State validate(QString& input, int&) const override
    {
        const std::string text = input.toStdString();
        if (const std::optional<int64_t> number = common::ParseTypedNumber(text))
            return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
        return common::CouldBecomeTypedNumber(text) ? QValidator::Intermediate : QValidator::Invalid;
    }

    // Text that is no number yet leaves the present value standing. The cast loses nothing for
    // text that validate accepts, as that lies between two ints.
    int valueFromText(const QString& text) const override
    {
        return static_cast<int>(common::ParseTypedNumber(text.toStdString()).value_or(value()));
    }
};

// Posts an event of the given type whenever the signal fires, dropping the signal's arguments.
// Callers set the starting values first: many of these signals also fire for changes made in code,
// and connecting last keeps creation silent. The widget is the connection's context too, so the
// connection ends with it.
template <class Widget, class Signal>
Item RegisterRaising(HostGadgetId id, Widget* widget, Signal signal, EventType type)
{
    QObject::connect(widget, signal, widget, [widget, type] { PostGadgetEvent(widget, type); });
    return RegisterGadget(id, widget);
}

// `clicked` fires for the user's clicks but not for setChecked, so ticking from code posts no
// Change. In a group of radio buttons only the clicked one reports, not the one that loses its
// mark.
Item RegisterTickable(HostGadgetId id, QAbstractButton* button, bool ticked)
{
    button->setChecked(ticked);
    return RegisterRaising(id, button, &QAbstractButton::clicked, EventType::Change);
}

QStringList ToStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list.append(ToQt(text));
    return list;
}

// Calls `use` with the slider, scroll bar or spin box, which share their methods but not a class.
template <class Use>
void WithRange(HostGadgetId id, Use use)
{
    // Lives until the function returns and so spans the setters' signals, which Qt sends before a
    // setter returns. If no widget matches, `use` is not called.
    const ProgramChange change;
    if (auto* slider = Find<QAbstractSlider>(id))
        use(*slider);
    else if (auto* spin = Find<QSpinBox>(id))
        use(*spin);
}

} // namespace

Item Label::Create(std::string_view text, Align align) const
{
    return RegisterGadget(id, new TextLine(ToQt(text), align));
}

// Reserves room for a fixed number of lines, so a later text of another length does not shift the
// layout. At a line spacing of 17, three lines give 3 * 17 + 2 = 53 pixels, and text beyond that
// is cut off.
Item Label::CreateWrapping(std::string_view text, int lines) const
{
    auto* label = new QLabel;
    // Otherwise Qt would guess from the text whether it is markup, and could swallow anything that
    // looks like a tag.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQt(text));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFixedHeight(lines * label->fontMetrics().lineSpacing() + 2);
    // With the width ignored, a long text wraps to the width it is given instead of widening the
    // window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return RegisterGadget(id, label);
}

Item Button::Create(std::string_view caption) const
{
    auto* button = new PushButton(ToQt(caption));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return RegisterRaising(id, button, &QPushButton::clicked, EventType::Click);
}

Item Button::CreateDefault(std::string_view caption) const
{
    Item item = Create(caption);
    // Create has already registered the button, so the lookup finds it. In a dialog the default
    // button answers Return.
    Find<QPushButton>(id)->setDefault(true);
    return item;
}

bool Button::IsHeld() const
{
    const auto* button = Find<QAbstractButton>(id);
    return button && button->isDown();
}

Item CheckBox::Create(std::string_view caption, bool ticked) const
{
    return RegisterTickable(id, new QCheckBox(ToQt(caption)), ticked);
}

// Ties the box to `flag`: the flag is updated before `changed` runs, so the handler can read the
// new value from it. The handler holds a reference, so the flag must outlive the gadget.
Item CheckBox::CreateFor(std::string_view caption, bool& flag, Handler changed) const
{
    return Create(caption, flag).OnChange([box = *this, &flag, changed](const Event& event) {
        flag = box.IsTicked();
        changed(event);
    });
}

// A radio button. Qt unticks the others with the same parent when one is chosen, so separate
// groups need separate containers.
Item CheckBox::CreateOption(std::string_view caption, bool chosen) const
{
    return RegisterTickable(id, new QRadioButton(ToQt(caption)), chosen);
}

bool CheckBox::IsTicked() const
{
    const auto* button = Find<QAbstractButton>(id);
    return button && button->isChecked();
}

void CheckBox::SetTicked(bool ticked) const
{
    if (auto* button = Find<QAbstractButton>(id))
        button->setChecked(ticked);
}

Item TextField::Create(std::string_view text, FieldStyle style) const
{
    auto* field = new QLineEdit(ToQt(text));
    field->setReadOnly(style == FieldStyle::ReadOnly);
    if (style == FieldStyle::ReadOnly) {
        // Sets only the Base role and leaves the others to be inherited, so the field takes the
        // window's background but keeps its usual text colours.
        QPalette palette;
        palette.setColor(QPalette::Base, field->palette().window().color());
        field->setPalette(palette);
    } else if (style == FieldStyle::Digits) {
        // An empty field passes too, so readers of the text must allow for it. The field owns the
        // validator.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    } else if (style == FieldStyle::Password) {
        field->setEchoMode(QLineEdit::Password);
    }
    // textEdited fires only for the user's edits, so text set from code raises no Change.
    return RegisterRaising(id, field, &QLineEdit::textEdited, EventType::Change);
}

void TextField::SetPlaceholder(std::string_view text) const
{
    if (auto* field = Find<QLineEdit>(id))
        field->setPlaceholderText(ToQt(text));
}

void TextField::SelectAll() const
{
    if (auto* field = Find<QLineEdit>(id))
        field->selectAll();
}

void TextField::CopySelection() const
{
    if (const auto* field = Find<QLineEdit>(id))
        field->copy();
}

Item Combo::Create(const std::vector<std::string>& entries, int selected) const
{
    auto* combo = new QComboBox;
    combo->addItems(ToStringList(entries));
    // Qt picks the first entry as soon as entries are added, so this is needed even for -1, which
    // shows none.
    combo->setCurrentIndex(selected);
    combo->setMaxVisibleItems(30);
    return RegisterRaising(id, combo, &QComboBox::currentIndexChanged, EventType::Change);
}

Item Combo::CreateEditable(const std::vector<std::string>& entries, std::string_view text) const
{
    auto* combo = new QComboBox;
    combo->setEditable(true);
    // Qt gives editable combos a completer that would finish the user's text with a similar entry.
    combo->setCompleter(nullptr);
    // Return would otherwise add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width follows the minimum of eight characters set below, so one long entry does not
    // stretch the layout.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    combo->addItems(ToStringList(entries));
    combo->setEditText(ToQt(text));
    return RegisterRaising(id, combo, &QComboBox::editTextChanged, EventType::Change);
}

std::vector<std::string> Combo::Entries() const
{
    std::vector<std::string> entries;
    const auto* combo = Find<QComboBox>(id);
    for (int index = 0; combo && index < combo->count(); ++index)
        entries.push_back(FromQt(combo->itemText(index)));
    return entries;
}

// Swaps the list but keeps the text shown. An unchanged list returns early, which leaves the caret
// and selection of an editable combo alone.
void Combo::SetEntries(const std::vector<std::string>& entries) const
{
    auto* combo = Find<QComboBox>(id);
    if (!combo || entries == Entries())
        return;
    const ProgramChange change;
    // Must be read before clear(), which empties the text as well.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(ToStringList(entries));
    // An editable combo takes any text back. A fixed one selects the matching entry: going from
    // {a, b} with b shown to {b, c} gives index 0. Without a match it stays on the first entry.
    combo->setCurrentText(text);
}

int Combo::Selected() const
{
    const auto* combo = Find<QComboBox>(id);
    return combo ? combo->currentIndex() : -1;
}

// An index of -1 clears the selection.
void Combo::Select(int index) const
{
    const ProgramChange change;
    if (auto* combo = Find<QComboBox>(id))
        combo->setCurrentIndex(index);
}

void Combo::SelectAll() const
{
    // Only an editable combo has a line edit.
    if (const auto* combo = Find<QComboBox>(id); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

int RangeGadget::Value() const
{
    int value = 0;
    WithRange(id, [&](auto& range) { value = range.value(); });
    return value;
}

void RangeGadget::SetValue(int value) const
{
    // Setting the same value again would rewrite what the user is typing into a spin box.
    if (value != Value())
        WithRange(id, [&](auto& range) { range.setValue(value); });
}

// Qt moves a value outside the new range to the nearest end, so this can change the value too.
void RangeGadget::SetRange(int minimum, int maximum) const
{
    WithRange(id, [&](auto& range) { range.setRange(minimum, maximum); });
}

int RangeGadget::Maximum() const
{
    int maximum = 0;
    WithRange(id, [&](auto& range) { maximum = range.maximum(); });
    return maximum;
}

Item Slider::Create(int minimum, int maximum, int value, Orientation orientation) const
{
    auto* slider = new QSlider(ToQt(orientation));
    slider->setRange(minimum, maximum);
    // A page is a tenth of the range but at least 1: a range of 0 to 255 gives 25, while 0 to 5
    // would give 0 and stop the page keys from working.
    slider->setPageStep(std::max((maximum - minimum) / 10, 1));
    slider->setValue(value);
    return RegisterRaising(id, slider, &QSlider::valueChanged, EventType::Change);
}

Item SpinBox::Create(int minimum, int maximum, int value) const
{
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return RegisterRaising(id, spin, &QSpinBox::valueChanged, EventType::Change);
}

// Change comes when the user finishes with Return, leaves the field or steps with the arrows, not
// at each digit.
Item NumberBox::Create(int minimum, int maximum, int value) const
{
    auto* spin = new TypedNumberSpinBox;
    spin->setKeyboardTracking(false); // "500" is not taken as 5 and 50 on the way
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return RegisterRaising(id, spin, &QSpinBox::valueChanged, EventType::Change);
}

Item ScrollBar::Create(Orientation orientation) const
{
    auto* bar = new QScrollBar(ToQt(orientation));
    bar->setSingleStep(20);
    return RegisterRaising(id, bar, &QScrollBar::valueChanged, EventType::Change);
}

void ScrollBar::SetExtent(int length, int page) const
{
    // The furthest position puts the end of the content at the end of the page: a length of 1000
    // with a page of 300 gives 700. Content that fits gives 0, so there is nothing to scroll.
    SetRange(0, std::max(length - page, 0));
    if (auto* bar = Find<QScrollBar>(id))
        bar->setPageStep(page);
}

Item Container::Create(Item content) const
{
    auto* container = new QWidget;
    InstallContent(container, content, 0);
    return RegisterGadget(id, container);
}

Item Container::CreateFrame(std::string_view title, Item content) const
{
    auto* frame = new QGroupBox(ToQt(title));
    // A lone gadget or fixed item is wrapped in a column of one; other content is installed as it
    // is.
    InstallContent(
        frame, content.kind == Item::Kind::Gadget || content.kind == Item::Kind::Fixed ? Column({content}) : content,
        kFrameMargin);
    return RegisterGadget(id, frame);
}

Item Splitter::Create(Orientation orientation, Item first, Item second) const
{
    auto* splitter = new QSplitter(ToQt(orientation));
    // Keeps the user from dragging either side down to nothing.
    splitter->setChildrenCollapsible(false);
    for (const Item& side : {first, second}) {
        auto* pane = new QWidget;
        InstallContent(pane, side, 0);
        splitter->addWidget(pane);
    }
    return RegisterRaising(id, splitter, &QSplitter::splitterMoved, EventType::Change);
}

// The size of the first pane, in pixels: its width or its height, depending on the orientation.
int Splitter::Position() const
{
    const auto* splitter = Find<QSplitter>(id);
    return splitter ? splitter->sizes().front() : 0;
}

void Splitter::SetPosition(int position) const
{
    if (auto* splitter = Find<QSplitter>(id)) {
        const QList<int> sizes = splitter->sizes();
        // The second pane gets the rest, so the sum stays the same: sizes of 200 and 400 with
        // position 250 become 250 and 350. setSizes does not send splitterMoved, so no Change
        // follows.
        splitter->setSizes({position, sizes.front() + sizes.back() - position});
    }
}

Item Tabs::Create(std::vector<FormRow> pages) const
{
    auto* tabs = new QTabWidget;
    for (const FormRow& page : pages) {
        auto* pane = new QWidget;
        InstallContent(pane, page.field, kFrameMargin);
        tabs->addTab(pane, ToQt(page.caption));
    }
    // Connected after the pages are in, because adding the first one already changes the current
    // tab.
    return RegisterRaising(id, tabs, &QTabWidget::currentChanged, EventType::Change);
}

int Tabs::Selected() const
{
    const auto* tabs = Find<QTabWidget>(id);
    return tabs ? tabs->currentIndex() : -1;
}

void Tabs::Select(int page) const
{
    const ProgramChange change;
    if (auto* tabs = Find<QTabWidget>(id))
        tabs->setCurrentIndex(page);
}

} // namespace ui
