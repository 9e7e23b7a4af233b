/*
 * Holds the code search's result rows and paints them with the searched words in bold. Show swaps
 * in an index, the positions of the entries found in it and the query's words. data builds each
 * cell on request, as plain text or, under MarkedRole, as HTML from MarkWords. TMarkedCellDelegate
 * paints the plain item with its text removed and then lays that HTML over it.
 */
#include "app/windows/SearchResults.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "app/documents/CodeSearch.h"

namespace {
const char* const Headers[] = {"Game", "Code", "Lines"};
}

// The reset brackets every change, so a view never reads FFound against an index it no longer
// belongs to.
void TSearchResults::Show(const TCodeIndex* Index, std::vector<size_t> Found,
                          const std::string& Query) {
    beginResetModel();
    FIndex = Index;
    FFound = std::move(Found);
    FWords.clear();
    for (const std::string& Word : SearchWords(Query)) FWords << QString::fromStdString(Word);
    endResetModel();
}

int TSearchResults::rowCount(const QModelIndex& Parent) const {
    // A flat table: only the invisible root has children.
    return Parent.isValid() ? 0 : int(FFound.size());
}

int TSearchResults::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 3;
}

// Row must be within FFound, which data checks before calling.
QString TSearchResults::Cell(int Row, int Column) const {
    const TCodeEntry& Entry = FIndex->Entry(FFound[size_t(Row)]);
    if (Column == 0) return QString::fromStdString(Entry.Game);
    if (Column == 1) return QString::fromStdString(Entry.Code.Name);
    // The code's lines are joined with " + ": lines "A" and "B" give "A + B"; a code with no lines
    // gives an empty cell.
    QString Lines;
    for (const std::string& Line : Entry.Code.Lines)
        Lines += (Lines.isEmpty() ? "" : " + ") + QString::fromStdString(Line);
    return Lines;
}

QVariant TSearchResults::data(const QModelIndex& Index, int Role) const {
    // Show(nullptr, ...) leaves FIndex null, and then every cell is empty whatever the row.
    if (!FIndex || !Index.isValid() || size_t(Index.row()) >= FFound.size()) return {};
    if (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole)
        return Cell(Index.row(), Index.column());
    if (Role == MarkedRole) return MarkWords(Cell(Index.row(), Index.column()), FWords);
    return {};
}

QVariant TSearchResults::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section > 2)
        return {};
    return QString(Headers[Section]);
}

// Bold holds one flag per character of Text, so overlapping or adjacent finds merge into one run:
// "Max Health" with "health" and "max" gives "<b>Max</b> <b>Health</b>", and "ax he" too would
// make one bold run.
QString MarkWords(const QString& Text, const QStringList& Words) {
    std::vector<bool> Bold(size_t(Text.size()), false);
    for (const QString& Word : Words)
        for (qsizetype At = Text.indexOf(Word, 0, Qt::CaseInsensitive); At >= 0;
             At = Text.indexOf(Word, At + 1, Qt::CaseInsensitive))
            std::fill_n(Bold.begin() + At, Word.size(), true);
    QString Html;
    // Each pass takes one run of characters that are all bold or all plain. Escaping happens per
    // run, after marking, so the flags keep matching positions in the plain text.
    for (qsizetype I = 0; I < Text.size();) {
        qsizetype End = I;
        while (End < Text.size() && Bold[size_t(End)] == Bold[size_t(I)]) ++End;
        const QString Part = Text.mid(I, End - I).toHtmlEscaped();
        Html += Bold[size_t(I)] ? "<b>" + Part + "</b>" : Part;
        I = End;
    }
    return Html;
}

void TMarkedCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                const QModelIndex& Cell) const {
    // The style draws the background, selection and focus with the text cleared, so only the rich
    // text below shows the words.
    QStyleOptionViewItem Item = Option;
    initStyleOption(&Item, Cell);
    Item.text.clear();
    Item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &Item, Painter, Item.widget);

    QTextDocument Document;
    Document.setDefaultFont(Item.font);
    Document.setDocumentMargin(0);
    Document.setHtml(Cell.data(TSearchResults::MarkedRole).toString());
    QAbstractTextDocumentLayout::PaintContext Context;
    // Selected rows use the highlighted text colour, as the view would for plain text.
    Context.palette.setColor(QPalette::Text, Item.palette.color(Item.state & QStyle::State_Selected
                                                                    ? QPalette::HighlightedText
                                                                    : QPalette::Text));
    const QRect Text =
        Item.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &Item, Item.widget);
    Painter->save();
    // Centred in the row as the view centres plain text.
    const int Top = Text.top() + (Text.height() - int(Document.size().height())) / 2;
    // The extra 2 pixels stand in for the text margin the style leaves before plain text.
    Painter->translate(Text.left() + 2, Top);
    // The clip is given in translated coordinates, so it maps back exactly onto the style's text
    // rectangle and long text is cut at the cell's edge.
    Painter->setClipRect(QRect(-2, Text.top() - Top, Text.width(), Text.height()));
    Document.documentLayout()->draw(Painter, Context);
    Painter->restore();
}
