#pragma once
#include <QAbstractListModel>
#include <QString>
#include <vector>

// The list box's rows as one text, one row per line: a hundred thousand games cost one string and
// their offsets rather than a string each, and the view asks only for the rows it shows.
class TListRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends one row per line of Lines (rows joined by '\n'; an empty text is one empty row).
    void Append(const QString& Lines);
    void Clear();
    QString Row(int Row) const;

    // Asked for every row when the view lays out the list; answered without asking rowCount
    // and columnCount each time, as the model's base would.
    QModelIndex index(int Row, int Column = 0, const QModelIndex& Parent = {}) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

private:
    QString FText;                 // the rows joined by '\n'
    std::vector<qsizetype> FEnds;  // where each row ends in FText
};
