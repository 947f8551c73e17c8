/*
 * Turns a tree of Item descriptions into Qt layouts and widgets. Free functions such as Row, Grid
 * and Form build the tree. The chained modifiers either record a value in the item or act at once
 * on the widget behind it, first wrapping an arrangement in a container. InstallContent then walks
 * the tree and gives the host a QLayout or, for fixed content, children at set positions. Gadgets
 * already exist as widgets by then, and an item refers to them by number.
 */
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/registry.h"
#include "host/toolkit/qt/text_line.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>

namespace ui {
namespace {

using Kind = Item::Kind;

constexpr int kSpacing = 6;
constexpr int kFormCaptionGap = 8;

// True for the kinds that become a nested QLayout. Fixed content has no QLayout, so it goes
// through AsWidget and gets a container widget of its own.
bool IsArrangement(const Item& item)
{
    return item.kind != Kind::Gadget && item.kind != Kind::Space && item.kind != Kind::Fixed;
}

// Puts anything but a gadget into a container, so that it can be treated as one.
Gadget AsGadget(Item& item)
{
    if (item.kind != Kind::Gadget) {
        Item container = Container{GadgetNumber{FreeGadgetId()}}.Create(item);
        // The parent's layout reads share and place from the item in its list, so the container's
        // item must take them over from the one it wraps.
        container.share = item.share;
        container.place = item.place;
        item = std::move(container);
    }
    return Gadget{GadgetNumber{item.gadget}};
}

// Works on a copy, because AsGadget may replace the item and the builders hold their children as
// const.
QWidget* AsWidget(Item item)
{
    return FindWidget(AsGadget(item).id);
}

QLayout* BuildLayout(const Item& item, int default_margin);

QLayout* BuildBox(const Item& item)
{
    const bool is_row = item.kind == Kind::Row;
    auto* box = new QBoxLayout(is_row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (const Item& child : item.children) {
        // A space with a positive share stretches, as Stretch() does with 1; otherwise its spacing
        // field is the size of a fixed gap.
        if (IsArrangement(child))
            box->addLayout(BuildLayout(child, 0), child.share);
        else if (child.kind != Kind::Space)
            box->addWidget(AsWidget(child), child.share);
        else if (child.share > 0)
            box->addStretch(child.share);
        else
            box->addSpacing(child.spacing.value_or(0));
    }
    // When nothing wants the spare room, the items stay together at the start.
    if (std::ranges::none_of(item.children, &Item::share))
        box->setAlignment(is_row ? Qt::AlignLeft : Qt::AlignTop);
    return box;
}

QLayout* BuildGrid(const Item& item)
{
    auto* grid = new QGridLayout;
    // Children fill the grid row by row: with 3 columns, child 4 lands in row 4 / 3 = 1 and column
    // 4 % 3 = 1. A space adds nothing but still uses up its cell, which leaves a blank.
    for (int index = 0; const Item& child : item.children) {
        const int row = index / item.columns;
        const int column = index++ % item.columns;
        if (IsArrangement(child))
            grid->addLayout(BuildLayout(child, 0), row, column);
        else if (child.kind != Kind::Space)
            grid->addWidget(AsWidget(child), row, column);
        // The largest share among a column's children becomes its stretch, so shares of 0, 2 and 1
        // give 2.
        grid->setColumnStretch(column, std::max(grid->columnStretch(column), child.share));
    }
    return grid;
}

QLayout* BuildLayout(const Item& item, int default_margin)
{
    // The test also keeps a column count of 0 away from the divisions in BuildGrid.
    QLayout* layout = item.columns > 0 ? BuildGrid(item) : BuildBox(item);
    // Nested layouts are built with a default of 0, so the host's margin is applied once, around
    // the outermost layout.
    const int margin = item.margin.value_or(default_margin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(item.spacing.value_or(kSpacing));
    if (item.kind == Kind::Form) {
        // The cast holds because Form sets columns to 2, which led to BuildGrid. The caption gap
        // has to follow setSpacing, which sets both directions: a form with a spacing of 10 keeps
        // 10 between rows and 8 beside its captions.
        auto* grid = static_cast<QGridLayout*>(layout);
        grid->setHorizontalSpacing(kFormCaptionGap);
        grid->setColumnStretch(1, 1);
    }
    return layout;
}

void InstallFixed(QWidget* host, const Item& content)
{
    QSize extent(0, 0);
    for (const Item& child : content.children) {
        QWidget* widget = AsWidget(child);
        // Moved in first, since a child's geometry is relative to its parent. A child without a
        // place still gets the host as parent but does not count towards the minimum size.
        MoveInto(widget, host);
        if (child.place) {
            widget->setGeometry(ToQt(*child.place));
            extent = extent.expandedTo({child.place->Right(), child.place->Bottom()});
        }
    }
    host->setMinimumSize(extent);
}

} // namespace

// A lone gadget or space is put in a growing column with no margin, so that it can fill the host.
// It is copied because Grow works on a temporary and the content is const.
void InstallContent(QWidget* host, const Item& content, int default_margin)
{
    if (content.kind == Kind::Fixed)
        InstallFixed(host, content);
    else if (IsArrangement(content))
        host->setLayout(BuildLayout(content, default_margin));
    else
        host->setLayout(BuildLayout(Column({Item(content).Grow()}), 0));
}

Item Item::Grow(int new_share) &&
{
    share = new_share;
    return std::move(*this);
}

Item Item::Width(int units) &&
{
    QWidget* widget = FindWidget(AsGadget(*this).id);
    // For buttons and text lines the width asked for is a lower bound: 60 units with a minimum
    // hint of 84 give 84. Other widgets get exactly what was asked.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button || dynamic_cast<TextLine*>(widget))
        units = std::max(units, widget->minimumSizeHint().width());
    widget->setFixedWidth(units);
    widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
    return std::move(*this);
}

Item Item::Height(int units) &&
{
    QWidget* widget = FindWidget(AsGadget(*this).id);
    widget->setFixedHeight(units);
    widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return std::move(*this);
}

Item Item::At(int x, int y, int width, int height) &&
{
    place = {x, y, width, height};
    return std::move(*this);
}

// On an arrangement, call this and Spacing before modifiers that need a widget, such as Tip or
// Width. Those wrap the arrangement, and a margin set afterwards lands on the container's item
// instead of the one the layout is built from.
Item Item::Margin(int units) &&
{
    margin = units;
    return std::move(*this);
}

Item Item::Spacing(int units) &&
{
    spacing = units;
    return std::move(*this);
}

Item Item::Tip(std::string_view text) &&
{
    AsGadget(*this).SetTip(text);
    return std::move(*this);
}

Item Item::WithFont(const Font& font) &&
{
    AsGadget(*this).SetFont(font);
    return std::move(*this);
}

Item Item::WithColours(Colour text, Colour background) &&
{
    AsGadget(*this).SetColours(text, background);
    return std::move(*this);
}

Item Item::Disabled() &&
{
    AsGadget(*this).Enable(false);
    return std::move(*this);
}

Item Item::Hidden() &&
{
    AsGadget(*this).Show(false);
    return std::move(*this);
}

Item Item::On(EventType type, Handler handler) &&
{
    AsGadget(*this).On(type, std::move(handler));
    return std::move(*this);
}

Item Item::OnClick(Handler handler) &&
{
    return std::move(*this).On(EventType::Click, std::move(handler));
}

Item Item::OnChange(Handler handler) &&
{
    return std::move(*this).On(EventType::Change, std::move(handler));
}

Item Item::OnMouse(Handler handler) &&
{
    AsGadget(*this).OnMouse(handler);
    return std::move(*this);
}

Item Row(std::vector<Item> items)
{
    return {.kind = Kind::Row, .children = std::move(items)};
}

Item Column(std::vector<Item> items)
{
    return {.kind = Kind::Column, .children = std::move(items)};
}

Item Grid(int columns, std::vector<Item> items)
{
    return {.kind = Kind::Grid, .children = std::move(items), .columns = columns};
}

Item Form(std::vector<FormRow> rows)
{
    Item form{.kind = Kind::Form, .columns = 2};
    // Captions and fields alternate, so each pair fills one row of the two columns.
    for (FormRow& row : rows) {
        form.children.push_back(Caption(row.caption));
        // In a row of its own, a field that has no use for the whole width keeps to the left.
        form.children.push_back(row.field.kind == Kind::Gadget ? Row({std::move(row.field)}) : std::move(row.field));
    }
    return form;
}

Item Fixed(std::vector<Item> items)
{
    return {.kind = Kind::Fixed, .children = std::move(items)};
}

Item Stretch()
{
    return {.kind = Kind::Space, .share = 1};
}

Item Space(int units)
{
    return {.kind = Kind::Space, .spacing = units};
}

Item Caption(std::string_view text)
{
    return Label{GadgetNumber{FreeGadgetId()}}.Create(text);
}

Item Heading(std::string_view text)
{
    return Caption(text).WithFont(InterfaceFont(9, kBold));
}

Item Separator()
{
    auto* line = new QFrame;
    // A plain frame line is drawn in the foreground colour, which is why the text colour is the
    // one that tints it.
    line->setFrameStyle(QFrame::HLine | int(QFrame::Plain));
    return RegisterGadget(FreeGadgetId(), line).WithColours(FromQt(line->palette().mid().color()), kTransparent);
}

Item Group(std::string_view title, Item content)
{
    return Container{GadgetNumber{FreeGadgetId()}}.CreateFrame(title, std::move(content));
}

} // namespace ui
