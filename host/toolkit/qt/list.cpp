/*
 * Implements the List gadget on a QTreeWidget whose top-level items are the rows. Methods look the
 * widget up by gadget id on each call; when it is missing they do nothing or return an empty
 * value, 0 or -1. Selection changes, double clicks and context menu requests are posted as gadget
 * events. Calls that add, remove or select rows hold a ProgramChange until they return.
 */
#include "host/toolkit/gadgets.h"
#include "host/toolkit/qt/conversions.h"
#include "host/toolkit/qt/event_queue.h"
#include "host/toolkit/qt/registry.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace ui {
namespace {

// Gives null for a missing widget and also for a row out of range, -1 included, so callers need a
// single check.
QTreeWidgetItem* FindRow(HostGadgetId id, int row)
{
    const auto* tree = Find<QTreeWidget>(id);
    return tree ? tree->topLevelItem(row) : nullptr;
}

void FillRow(QTreeWidgetItem& item, const ListRow& cells, int columns)
{
    // A row shorter than the column count is padded with empty text, which also wipes what a
    // reused item showed before. Surplus cells are ignored.
    for (int column = 0; column < columns; ++column)
        item.setText(column, size_t(column) < cells.size() ? ToQt(cells[column]) : QString());
}

void SetUpColumns(QTreeWidget& tree, const std::vector<ListColumn>& columns)
{
    constexpr int kTitlePadding = 14;
    tree.setHeaderHidden(columns.empty());
    // One column stays even when none are described, so that a plain list without a header has
    // somewhere to put its text.
    tree.setColumnCount(std::max<int>(columns.size(), 1));
    tree.header()->setSectionsMovable(false);
    tree.header()->setMinimumSectionSize(20);
    for (int index = 0; const ListColumn& column : columns) {
        const QString title = ToQt(column.title);
        tree.headerItem()->setText(index, title);
        // The title must fit: one 70 wide in a column asked to be 60 gives 70 + 14 = 84.
        tree.setColumnWidth(index++,
                            std::max(column.width, tree.fontMetrics().horizontalAdvance(title) + kTitlePadding));
    }
}

} // namespace

Item List::Create(const std::vector<ListColumn>& columns) const
{
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setAlternatingRowColors(!columns.empty());
    // Without this policy Qt does not emit the customContextMenuRequested signal used below.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    SetUpColumns(*tree, columns);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree,
                     [tree] { PostGadgetEvent(tree, EventType::Change); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree] { PostGadgetEvent(tree, EventType::DoubleClick); });
    QObject::connect(tree, &QTreeWidget::customContextMenuRequested, tree,
                     [tree] { PostGadgetEvent(tree, EventType::RightClick); });
    return RegisterGadget(id, tree);
}

// Reuses the items already there instead of clearing the tree, so a selection that still has a row
// survives. Going from 5 rows to 3 deletes rows 4 and 3 and rewrites the rest; going from 3 to 5
// rewrites three and appends two.
void List::SetRows(const std::vector<ListRow>& rows) const
{
    auto* tree = Find<QTreeWidget>(id);
    if (!tree)
        return;
    const ProgramChange change;
    const int count = int(rows.size());
    // Done before the selected row is deleted, since Qt could otherwise move the selection to a
    // neighbour.
    if (Selected() >= count)
        Select(-1);
    // takeTopLevelItem hands ownership to the caller, hence the delete.
    while (tree->topLevelItemCount() > count)
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);

    QList<QTreeWidgetItem*> added;
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem* item = tree->topLevelItem(row);
        // Past the old end there is no item yet. New ones are gathered and inserted together after
        // the loop.
        if (!item)
            item = added.emplace_back(new QTreeWidgetItem);
        FillRow(*item, rows[row], tree->columnCount());
    }
    tree->addTopLevelItems(added);
}

void List::AddRow(const ListRow& row) const
{
    const ProgramChange change;
    if (auto* tree = Find<QTreeWidget>(id))
        FillRow(*new QTreeWidgetItem(tree), row, tree->columnCount());
}

void List::RemoveRow(int row) const
{
    const ProgramChange change;
    // Deleting an item also takes it out of its tree, and deleting null for a missing row does
    // nothing.
    delete FindRow(id, row);
}

int List::RowCount() const
{
    const auto* tree = Find<QTreeWidget>(id);
    return tree ? tree->topLevelItemCount() : 0;
}

std::vector<ListRow> List::Rows() const
{
    std::vector<ListRow> rows(RowCount());
    for (int row = 0; ListRow & cells : rows) {
        // The widget must exist here, because a missing one gives a row count of 0 and the loop is
        // not entered. Rows come back with a cell for every column, even if they were set with
        // fewer.
        for (int column = 0; column < Find<QTreeWidget>(id)->columnCount(); ++column)
            cells.push_back(Cell(row, column));
        ++row;
    }
    return rows;
}

std::string List::Cell(int row, int column) const
{
    const QTreeWidgetItem* item = FindRow(id, row);
    return item ? FromQt(item->text(column)) : std::string();
}

void List::SetCell(int row, int column, std::string_view text) const
{
    if (QTreeWidgetItem* item = FindRow(id, row))
        item->setText(column, ToQt(text));
}

void List::SetRowColours(int row, Colour text, Colour background) const
{
    // An empty brush removes the cell's own colour, so the list's normal colours show again.
    const auto brush = [](Colour colour) { return colour == kTransparent ? QBrush() : QBrush(ToQt(colour)); };
    QTreeWidgetItem* item = FindRow(id, row);
    for (int column = 0; item && column < item->treeWidget()->columnCount(); ++column) {
        item->setForeground(column, brush(text));
        item->setBackground(column, brush(background));
    }
}

int List::Selected() const
{
    const auto* tree = Find<QTreeWidget>(id);
    // With nothing selected, value(0) is null, and the index of null is -1.
    return tree ? tree->indexOfTopLevelItem(tree->selectedItems().value(0)) : -1;
}

void List::Select(int row) const
{
    const ProgramChange change;
    if (auto* tree = Find<QTreeWidget>(id)) {
        // A row of -1 or past the end finds no item, so the call then just clears the selection.
        tree->clearSelection();
        tree->setCurrentItem(tree->topLevelItem(row));
    }
}

void List::ScrollTo(int row) const
{
    if (const QTreeWidgetItem* item = FindRow(id, row))
        item->treeWidget()->scrollToItem(item);
}

int List::ColumnWidth(int column) const
{
    const auto* tree = Find<QTreeWidget>(id);
    return tree ? tree->columnWidth(column) : 0;
}

void List::SetColumnWidth(int column, int width) const
{
    if (auto* tree = Find<QTreeWidget>(id))
        tree->setColumnWidth(column, width);
}

} // namespace ui
