#include "app/ListBox.h"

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

TListBox::TListBox(int ItemHeight, QWidget* Parent) : QListWidget(Parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new TFixedHeightRows(ItemHeight, this));
}

int TListBox::ItemIndex() const {
    const QList<QListWidgetItem*> Selected = selectedItems();
    return Selected.isEmpty() ? -1 : row(Selected.first());
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    QListWidget::mouseDoubleClickEvent(Event);
    Guarded([this] {
        if (OnDblClick) OnDblClick(this);
    });
}

// "View This Game's Codes" works on the selected row: a list that lost its selection would make
// the button silently do nothing.
QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& Index,
                                                               const QEvent* Event) const {
    const QItemSelectionModel::SelectionFlags Command = QListWidget::selectionCommand(Index, Event);
    if (!Index.isValid() ||
        (Command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return Command;
}
