#pragma once
#include <QListWidget>

#include "core/Component.h"
#include "core/Events.h"

// A list of text rows of a fixed height, one selectable at a time; once a row is selected, some
// row stays selected: neither a click beside the rows nor Ctrl with a click or Space clears it.
// A double click anywhere in the list, on a row or not, fires OnDblClick once the click has
// selected what it selects.
class TListBox : public QListWidget, public TObject {
public:
    TListBox(int ItemHeight, QWidget* Parent);

    // The selected row, or -1 when none is selected.
    int ItemIndex() const;

    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& Index,
                                                         const QEvent* Event) const override;
};
