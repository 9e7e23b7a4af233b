#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "app/windows/PageText.h"

namespace {

// A page long enough to be grouped, with lines of varied length and one longer than a group.
QString LongPage() {
    QStringList Lines;
    for (int I = 0; I < 3 * LinesPerBlockFrom; ++I)
        Lines << (I == 4321 ? QString(9000, u'w')
                            : QString("Line %1 code 8003%2 0063").arg(I).arg(I % 97, 4, 10, QChar('0')));
    return Lines.join(u'\n');
}

struct TView : QPlainTextEdit {
    TView() {
        resize(409, 160);
        setLineWrapMode(NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        show();
    }
    QImage Shot() {
        QApplication::processEvents();
        return viewport()->grab().toImage();
    }
    // The number of the page's line shown at the top.
    int TopLine() const {
        const QTextCursor At = cursorForPosition(QPoint(8, 2));
        const QTextLine Line = At.block().layout()->lineForTextPosition(At.positionInBlock());
        return At.block().firstLineNumber() + Line.lineNumber();
    }
};

// Whether B is A moved down by Pixels rows (the rows that move in from outside left out).
bool MovedDown(const QImage& A, const QImage& B, int Pixels) {
    for (int Y = Pixels; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if (A.pixel(X, Y - Pixels) != B.pixel(X, Y)) return false;
    return true;
}

}  // namespace

// The grouped page must read and scroll as one block per line: the same text, scroll range and
// line at the top wherever the reader scrolls, and the same pixels where a group begins. Inside a
// group Qt places the lines up to one pixel lower (it rounds a line's offset from its text height,
// not from its line height).
TEST(PageText, GroupedPageLooksAndReadsAsOneBlockPerLine) {
    const QString Page = LongPage();
    TView Grouped, Plain;
    ShowPageText(Grouped, Page);
    Plain.setPlainText(Page);
    EXPECT_LT(Grouped.document()->blockCount(), Plain.document()->blockCount() / 10);
    EXPECT_EQ(Grouped.toPlainText(), Page);
    EXPECT_EQ(Grouped.Shot(), Plain.Shot());
    ASSERT_EQ(Grouped.verticalScrollBar()->maximum(), Plain.verticalScrollBar()->maximum());
    for (int Line : {1, 127, 128, 129, 4300, 4321, 4322, 5990}) {
        Grouped.verticalScrollBar()->setValue(Line);
        Plain.verticalScrollBar()->setValue(Line);
        EXPECT_EQ(Grouped.TopLine(), Line);
        EXPECT_EQ(Plain.TopLine(), Line);
        const QImage G = Grouped.Shot(), P = Plain.Shot();
        EXPECT_TRUE(G == P || MovedDown(P, G, 1)) << "scrolled to line " << Line;
        if (Line % 128 == 0) {
            EXPECT_EQ(G, P) << "scrolled to line " << Line;
        }
    }
}

TEST(PageText, SelectionAndFindSeeLinesOfTheGroupedPage) {
    TView View;
    ShowPageText(View, LongPage());
    ASSERT_TRUE(View.find("Line 130 code"));
    QTextCursor Cursor = View.textCursor();
    Cursor.movePosition(QTextCursor::StartOfLine);
    Cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    Cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    EXPECT_EQ(Cursor.selection().toPlainText(),
              "Line 130 code 80030033 0063\nLine 131 code 80030034 0063\nLine 132 code 80030035 0063");
}

TEST(PageText, ShortPageKeepsOneBlockPerLine) {
    TView View;
    ShowPageText(View, "one\ntwo\nthree");
    EXPECT_EQ(View.document()->blockCount(), 3);
    EXPECT_EQ(View.toPlainText(), "one\ntwo\nthree");
}
