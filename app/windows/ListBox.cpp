/*
 * A single-selection list view whose rows come from a TListRows model it creates as its own child.
 * Nearly every method forwards to that model, while the view keeps row heights fixed through a
 * delegate, refuses any click or key that would drop the selection, and passes double clicks on to
 * OnDblClick.
 */
#include "app/windows/ListBox.h"

#include "app/windows/ListRows.h"

#include <QStyledItemDelegate>

#include "platform/Windows.h"

namespace {
// Keeps the style's width for each row but forces the height given to the constructor.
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
    : QListView(Parent), FRows(new TListRows(this)) {
    setModel(FRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With uniform sizes the view sizes every row like the first, which the fixed-height delegate
    // makes true.
    setUniformItemSizes(true);
    setItemDelegate(new TFixedHeightRows(ItemHeight, this));
}

int TListBox::ItemIndex() const {
    const QModelIndexList Selected = selectionModel()->selectedRows();
    // Single selection leaves at most one selected row.
    return Selected.isEmpty() ? -1 : Selected.first().row();
}

int TListBox::count() const {
    return FRows->rowCount();
}

QString TListBox::Text(int Row) const {
    return FRows->Row(Row);
}

QRect TListBox::RowRect(int Row) const {
    return visualRect(FRows->index(Row));
}

void TListBox::addItems(const QStringList& Rows) {
    // The rows go in as one text joined by '\n' through a single Append; an empty list appends
    // nothing.
    if (!Rows.isEmpty()) FRows->Append(Rows.join(u'\n'));
}

void TListBox::addItem(const QString& Row) {
    FRows->Append(Row);
}

void TListBox::addLines(const QString& Lines) {
    FRows->Append(Lines);
}

void TListBox::clear() {
    FRows->Clear();
}

void TListBox::setCurrentRow(int Row) {
    selectionModel()->setCurrentIndex(FRows->index(Row), QItemSelectionModel::ClearAndSelect);
}

void TListBox::ShowOnly(std::vector<int> Entries) {
    FRows->ShowOnly(std::move(Entries));
}

void TListBox::ShowAll() {
    FRows->ShowAll();
}

int TListBox::Entry(int Row) const {
    return FRows->Entry(Row);
}

int TListBox::RowOf(int Entry) const {
    return FRows->RowOf(Entry);
}

const QString& TListBox::AllText() const {
    return FRows->AllText();
}

int TListBox::EntryCount() const {
    return FRows->EntryCount();
}

uint64_t TListBox::ListVersion() const {
    return FRows->ListVersion();
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    // The base handler runs first, so the row under the click is already selected when OnDblClick
    // fires.
    QListView::mouseDoubleClickEvent(Event);
    Guarded([this] {
        if (OnDblClick) OnDblClick(this);
    });
}

// "View This Game's Codes" works on the selected row: a list that lost its selection would make
// the button silently do nothing.
QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& Index,
                                                               const QEvent* Event) const {
    const QItemSelectionModel::SelectionFlags Command = QListView::selectionCommand(Index, Event);
    // A click on no row, or a command that would deselect or toggle, gets NoUpdate, so the current
    // selection stays.
    if (!Index.isValid() ||
        (Command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return Command;
}
