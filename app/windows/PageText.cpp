#include "app/windows/PageText.h"

#include "app/windows/CharacterReferences.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <vector>

namespace {

// A group ends at this many lines, or once it holds this many characters, so that laying out the
// block a reader scrolls to stays as quick as laying out one line of it.
constexpr int GroupLines = 128;
constexpr qsizetype GroupChars = 8192;

// Joins Text's lines into groups in place; returns the number of lines of each group.
std::vector<int> JoinIntoGroups(QString& Text) {
    std::vector<int> Groups{1};
    QChar* C = Text.data();
    qsizetype Chars = 0;
    for (QChar* const End = C + Text.size(); C != End; ++C, ++Chars) {
        if (*C != u'\n') continue;
        if (Groups.back() < GroupLines && Chars < GroupChars) {
            *C = QChar::LineSeparator;
            ++Groups.back();
        } else {
            Groups.push_back(1);
            Chars = 0;
        }
    }
    return Groups;
}

// Whether Text has more than Lines line ends; looks no further than that.
bool HasMoreLinesThan(QStringView Text, int Lines) {
    qsizetype At = -1;
    for (int Seen = 0; Seen <= Lines; ++Seen)
        if ((At = Text.indexOf(u'\n', At + 1)) < 0) return false;
    return true;
}

}  // namespace

void ShowPageText(QPlainTextEdit& View, QString Text) {
    ReadCharacterReferences(Text);
    if (!HasMoreLinesThan(Text, LinesPerBlockFrom - 1)) return View.setPlainText(Text);
    const std::vector<int> Groups = JoinIntoGroups(Text);
    View.setPlainText(Text);
    // The layout counts a block it has not laid out yet as one line; the scroll bar must know
    // every line from the start.
    QTextDocument& Document = *View.document();
    QTextBlock Block = Document.begin();
    for (int Lines : Groups) {
        if (!Block.isValid()) break;
        Block.setLineCount(Lines);
        Block = Block.next();
    }
    QAbstractTextDocumentLayout& Layout = *Document.documentLayout();
    emit Layout.documentSizeChanged(Layout.documentSize());
}
