#pragma once
#include <QListView>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Events.h"

class TListRows;

// A list of text rows of a fixed height, one selectable at a time; once a row is selected, some
// row stays selected: neither a click beside the rows nor Ctrl with a click or Space clears it.
// A double click anywhere in the list, on a row or not, fires OnDblClick once the click has
// selected what it selects.
//
// The rows live in one text (see TListRows), so a list of a hundred thousand games goes in at once
// rather than an item object at a time.
class TListBox : public QListView, public TObject {
public:
    TListBox(int ItemHeight, QWidget* Parent);

    // The selected row, or -1 when none is selected.
    int ItemIndex() const;

    int count() const;
    QString Text(int Row) const;
    // Where Row is drawn, in the viewport's coordinates.
    QRect RowRect(int Row) const;
    // A row is one line of text.
    void addItems(const QStringList& Rows);
    void addItem(const QString& Row);
    // Appends one row per line of Lines, the rows joined by '\n'.
    void addLines(const QString& Lines);
    void clear();
    // Makes Row the current and only selected row.
    void setCurrentRow(int Row);

    // A filtered list shows only some of its entries; the rows above count the shown ones.
    void ShowOnly(std::vector<int> Entries);
    void ShowAll();
    // The whole list's entry shown as Row (-1 for none), and the row showing Entry (-1 if hidden).
    int Entry(int Row) const;
    int RowOf(int Entry) const;
    // Every entry, shown or not, joined by '\n'; their count; a number that changes with the list.
    const QString& AllText() const;
    int EntryCount() const;
    uint64_t ListVersion() const;

    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& Index,
                                                         const QEvent* Event) const override;

private:
    TListRows* FRows;
};
