#pragma once
#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <vector>

// The list box's rows as one text, one row per line: a hundred thousand games cost one string and
// their offsets rather than a string each, and the view asks only for the rows it shows.
//
// The list may show only some of its rows (a filter): the view's row r is then the list's entry
// Entry(r), and the whole list stays as it was.
class TListRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends one row per line of Lines (rows joined by '\n'; an empty text is one empty row).
    // A list showing some of its rows shows them all again first.
    void Append(const QString& Lines);
    void Clear();
    // The text of the shown row Row.
    QString Row(int Row) const;

    // Shows only Entries (indexes into the whole list, rising), in one reset of the view.
    void ShowOnly(std::vector<int> Entries);
    void ShowAll();
    // The whole list's entry shown as Row, or -1 when there is no such row.
    int Entry(int Row) const;
    // The row showing Entry, or -1 when it is not shown.
    int RowOf(int Entry) const;
    // Every entry, shown or not, joined by '\n', and how many there are.
    const QString& AllText() const { return FText; }
    int EntryCount() const { return static_cast<int>(FEnds.size()); }
    // Changes with every list that comes or goes, so that what was worked out of one list is not
    // taken for another's.
    uint64_t ListVersion() const { return FListVersion; }

    // Asked for every row when the view lays out the list; answered without asking rowCount
    // and columnCount each time, as the model's base would.
    QModelIndex index(int Row, int Column = 0, const QModelIndex& Parent = {}) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

private:
    QString EntryText(int Entry) const;
    size_t ShownCount() const { return FFiltered ? FShown.size() : FEnds.size(); }

    QString FText;                 // the rows joined by '\n'
    std::vector<qsizetype> FEnds;  // where each row ends in FText
    bool FFiltered = false;
    std::vector<int> FShown;  // the entries shown, while filtered
    uint64_t FListVersion = 0;
};
