/*
 * Keeps the list rows as one joined text plus the offset where each row ends. Append and Clear
 * tell attached views about each change, and Row, index and data cut a single row out only when it
 * is asked for.
 */
#include "app/ListRows.h"

void TListRows::Append(const QString& Lines) {
    // Offsets count from the start of FText, and the +1 skips the '\n' that will join the new text
    // to the old. For example, FText "ab\nc" (ends 2, 4) plus "d\ne" gives From 5 and new ends 6
    // and 8.
    const qsizetype From = FEnds.empty() ? 0 : FText.size() + 1;
    std::vector<qsizetype> Ends;
    const char16_t* const Text = reinterpret_cast<const char16_t*>(Lines.constData());
    for (qsizetype I = 0; I < Lines.size(); ++I)
        if (Text[I] == u'\n') Ends.push_back(From + I);
    Ends.push_back(From + Lines.size());

    const int First = rowCount();
    // beginInsertRows must come before the text and offsets change and endInsertRows after, or
    // attached views see rows out of step with the model.
    beginInsertRows({}, First, First + static_cast<int>(Ends.size()) - 1);
    // The first text is shared, not copied: a list arrives in one piece.
    if (From == 0)
        FText = Lines;
    else
        FText.append(u'\n').append(Lines);
    if (FEnds.empty())
        FEnds = std::move(Ends);
    else
        FEnds.insert(FEnds.end(), Ends.begin(), Ends.end());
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
