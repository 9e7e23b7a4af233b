/*
 * Keeps every entry in one text with the offset where each entry ends, and slices out a row only
 * when asked. Append grows both the text and the offsets, and EntryText cuts an entry back out
 * with them. ShowOnly and ShowAll switch between showing every entry and showing a rising list of
 * entry indexes. Entry and RowOf translate between the view's rows and those entries, and the
 * model overrides count and answer through them.
 */
#include "app/windows/ListRows.h"

#include <algorithm>

void TListRows::Append(const QString& Lines) {
    ShowAll();
    // Tests FEnds rather than FText, since a list holding one empty row has empty text yet needs
    // the joining '\n'. Example: FText "ab" with FEnds {2}; appending "c\nd" gives From 3 and ends
    // {4, 6}.
    const qsizetype From = FEnds.empty() ? 0 : FText.size() + 1;
    std::vector<qsizetype> Ends;
    const char16_t* const Text = reinterpret_cast<const char16_t*>(Lines.constData());
    for (qsizetype I = 0; I < Lines.size(); ++I)
        if (Text[I] == u'\n') Ends.push_back(From + I);
    Ends.push_back(From + Lines.size());

    const int First = rowCount();
    // ShowAll has just run, so rowCount here equals EntryCount and the new rows follow it.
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
    ++FListVersion;
    endInsertRows();
}

void TListRows::Clear() {
    beginResetModel();
    FText.clear();
    FEnds.clear();
    FFiltered = false;
    FShown.clear();
    ++FListVersion;
    endResetModel();
}

QString TListRows::Row(int Row) const {
    return EntryText(Entry(Row));
}

QString TListRows::EntryText(int Entry) const {
    if (Entry < 0 || Entry >= EntryCount()) return {};
    // Starts one past the previous end, skipping the '\n' between entries.
    const qsizetype Start = Entry == 0 ? 0 : FEnds[static_cast<size_t>(Entry) - 1] + 1;
    return FText.mid(Start, FEnds[static_cast<size_t>(Entry)] - Start);
}

// Entries out of range or out of order would show rows the list does not have: they are left out.
void TListRows::ShowOnly(std::vector<int> Entries) {
    int Last = -1;
    std::erase_if(Entries, [&](int E) {
        // Drops anything not strictly rising or out of range, duplicates included: with 4 entries,
        // {3, 1, 3, 5} becomes {3}.
        if (E <= Last || E >= EntryCount()) return true;
        Last = E;
        return false;
    });
    beginResetModel();
    FShown = std::move(Entries);
    FFiltered = true;
    endResetModel();
}

void TListRows::ShowAll() {
    if (!FFiltered) return;
    beginResetModel();
    FShown.clear();
    FFiltered = false;
    endResetModel();
}

int TListRows::Entry(int Row) const {
    if (Row < 0 || static_cast<size_t>(Row) >= ShownCount()) return -1;
    return FFiltered ? FShown[static_cast<size_t>(Row)] : Row;
}

int TListRows::RowOf(int Entry) const {
    if (Entry < 0 || Entry >= EntryCount()) return -1;
    if (!FFiltered) return Entry;
    // FShown is strictly rising after ShowOnly, so a binary search finds the row.
    const auto At = std::lower_bound(FShown.begin(), FShown.end(), Entry);
    return At != FShown.end() && *At == Entry ? static_cast<int>(At - FShown.begin()) : -1;
}

QModelIndex TListRows::index(int Row, int Column, const QModelIndex& Parent) const {
    const bool Valid = Row >= 0 && static_cast<size_t>(Row) < ShownCount() && Column == 0;
    return Valid && !Parent.isValid() ? createIndex(Row, Column) : QModelIndex();
}

int TListRows::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(ShownCount());
}

QVariant TListRows::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
    return Row(Index.row());
}
