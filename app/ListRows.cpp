#include "app/ListRows.h"

void TListRows::Append(const QString& Lines) {
    const int First = rowCount();
    const int Count = static_cast<int>(Lines.count(u'\n')) + 1;
    beginInsertRows({}, First, First + Count - 1);
    // The first text is shared, not copied: a list arrives in one piece.
    const qsizetype From = FText.isEmpty() && FEnds.empty() ? 0 : FText.size() + 1;
    if (From == 0)
        FText = Lines;
    else
        FText.append(u'\n').append(Lines);
    FEnds.reserve(FEnds.size() + static_cast<size_t>(Count));
    const QChar* const Text = FText.constData();
    for (qsizetype I = From; I < FText.size(); ++I)
        if (Text[I] == u'\n') FEnds.push_back(I);
    FEnds.push_back(FText.size());
    endInsertRows();
}

void TListRows::Clear() {
    beginResetModel();
    FText.clear();
    FEnds.clear();
    endResetModel();
}

QString TListRows::Row(int Row) const {
    if (Row < 0 || Row >= rowCount()) return {};
    const qsizetype Start = Row == 0 ? 0 : FEnds[static_cast<size_t>(Row) - 1] + 1;
    return FText.mid(Start, FEnds[static_cast<size_t>(Row)] - Start);
}

QModelIndex TListRows::index(int Row, int Column, const QModelIndex& Parent) const {
    const bool Valid = Row >= 0 && static_cast<size_t>(Row) < FEnds.size() && Column == 0;
    return Valid && !Parent.isValid() ? createIndex(Row, Column) : QModelIndex();
}

int TListRows::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(FEnds.size());
}

QVariant TListRows::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
    return Row(Index.row());
}
