#pragma once
// The rows of the code search's result list: game, code name and lines, the searched words
// marked in bold. Rows are made when the view asks for them, so a query that finds every code of
// a console costs the indexes of its results and nothing per row not shown.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

class TCodeIndex;

class TSearchResults : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The role whose data is the cell as rich text, the words marked.
    static constexpr int MarkedRole = Qt::UserRole + 1;

    // Shows Found, entries of Index (which must outlive the rows), Query's words marked.
    void Show(const TCodeIndex* Index, std::vector<size_t> Found, const std::string& Query);
    size_t EntryAt(int Row) const { return FFound.at(size_t(Row)); }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Cell, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    QString Cell(int Row, int Column) const;

    const TCodeIndex* FIndex = nullptr;
    std::vector<size_t> FFound;
    QStringList FWords;
};

// Text with every place of Words (letter case ignored) in bold, as HTML.
QString MarkWords(const QString& Text, const QStringList& Words);

// Paints a cell's MarkedRole as rich text, in the view's font and colours.
class TMarkedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Cell) const override;
};
