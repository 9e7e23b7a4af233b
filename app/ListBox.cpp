/*
 * A read-only, single-selection list view over a string model, with calls to count, read, add and
 * clear rows, and with a double-click callback.
 */
#include "app/ListBox.h"

#include <QStringListModel>
#include <QStyledItemDelegate>

#include "platform/Windows.h"

namespace {
class TFixedHeightRows : public QStyledItemDelegate {
public:
    TFixedHeightRows(int Height, QObject* Parent) : QStyledItemDelegate(Parent), FHeight(Height) {}
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        return {QStyledItemDelegate::sizeHint(Option, Index).width(), FHeight};
    }

private:
    int FHeight;
};
}  // namespace

TListBox::TListBox(int ItemHeight, QWidget* Parent)
    : QListView(Parent), FRows(new QStringListModel(this)) {
    setModel(FRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Together with the delegate below, this makes every row exactly ItemHeight pixels tall.
    setUniformItemSizes(true);
    setItemDelegate(new TFixedHeightRows(ItemHeight, this));
}

int TListBox::ItemIndex() const {
    const QModelIndexList Selected = selectionModel()->selectedRows();
    // Returns the first selected row, or -1 when nothing is selected.
    return Selected.isEmpty() ? -1 : Selected.first().row();
}

int TListBox::count() const {
    return FRows->rowCount();
}

QString TListBox::Text(int Row) const {
    // A row out of range gives an invalid index, and so an empty string.
    return FRows->data(FRows->index(Row), Qt::DisplayRole).toString();
}

QRect TListBox::RowRect(int Row) const {
    return visualRect(FRows->index(Row));
}

void TListBox::addItems(const QStringList& Rows) {
    // An empty list takes the whole list in one call; otherwise the rows are inserted at the end
    // and then filled in one by one.
    if (FRows->rowCount() == 0) {
        FRows->setStringList(Rows);
        return;
    }
    const int First = FRows->rowCount();
    FRows->insertRows(First, static_cast<int>(Rows.size()));
    for (int I = 0; I < Rows.size(); ++I) FRows->setData(FRows->index(First + I), Rows[I]);
}

void TListBox::addItem(const QString& Row) {
    addItems(QStringList{Row});
}

void TListBox::clear() {
    FRows->setStringList({});
}

void TListBox::setCurrentRow(int Row) {
    // ClearAndSelect makes Row both the current row and the only selected one, so ItemIndex then
    // returns it.
    selectionModel()->setCurrentIndex(FRows->index(Row), QItemSelectionModel::ClearAndSelect);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    // The base handler runs first, so the selection already points at the clicked row when
    // OnDblClick reads it.
    QListView::mouseDoubleClickEvent(Event);
    Guarded([this] {
        if (OnDblClick) OnDblClick(this);
    });
}
