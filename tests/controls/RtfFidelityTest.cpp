// Issue 18: documents as word processors write them, one small fixture per cause: code pages,
// fields without a result or with an ignorable one, footnote marks, paragraph and cell shading,
// borders only where declared, list numbers from the list table. Shading and borders are checked
// in the pixels of an off-screen grab of the view.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextTable>

#include "controls/RichEdit.h"
#include "controls/RichTextProbe.h"
#include "core/Streams.h"

namespace {

std::string Fixture(const std::string& Name) {
    return ReadTestFile("tests/data/rtf/fidelity/" + Name);
}

std::string Shown(const std::string& Name) {
    return Paragraphs(*ReadRtf(Fixture(Name))).toStdString();
}

TEST(RtfFidelity, FieldsWithoutAResultShowWhatTheirInstructionSays) {
    EXPECT_EQ(Shown("word-fields-without-result.rtf"),
              "Name: [Click here and type your name]\n"
              "Item •\n"
              "Alpha α and euro €\n"
              "Fraction  and link .");
}

TEST(RtfFidelity, IgnorableFieldResultsShow) {
    EXPECT_EQ(Shown("abiword-ignorable-results.rtf"), "AlinkB\nSee the club site today.");
    auto Doc = ReadRtf(Fixture("abiword-ignorable-results.rtf"));
    EXPECT_TRUE(FormatOf(*Doc, "club site").fontUnderline());
}

TEST(RtfFidelity, FootnoteMarksAreNumberedAndTheNotesStayHidden) {
    EXPECT_EQ(Shown("writer-footnote-marks.rtf"), "text1 and more2.");
    auto Doc = ReadRtf(Fixture("writer-footnote-marks.rtf"));
    EXPECT_EQ(FormatOf(*Doc, "1").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(Shown("word-footnote-roman.rtf"), "Romaniii againiv");
}

TEST(RtfFidelity, EveryCodePage) {
    std::string Expected = Fixture("word2003-charsets.txt");
    EXPECT_EQ(Shown("word2003-charsets.rtf"), Expected);
    EXPECT_EQ(Shown("word-ansicpg1253.rtf"), "Καλημέρα");
    EXPECT_EQ(Shown("textedit-mac-roman.rtf"), "Café “quoted” • π");
    EXPECT_EQ(Shown("word-japanese-uc2.rtf"), "日本語です");
}

TEST(RtfFidelity, ListNumbersComeFromTheListTable) {
    EXPECT_EQ(Shown("word-list-table.rtf"),
              "Bullets:\n•\tFirst\no\tNested\n▪\tDeeper\n•\tSecond\n"
              "Numbers:\n1.\tOne\n2.\tTwo\n2.a. Two a\n2.b. Two b\ni)Roman\n3.\tThree\n4.\t");
    // Without a list table, the writer's own numbers.
    EXPECT_EQ(Shown("abiword-listtext-only.rtf"), "Items:\n1.\tOne\n2.\tTwo");
}

// The view's viewport, drawn off-screen, in the document's own coordinates.
struct TGrab {
    TRichEdit View;
    QImage Image;
    explicit TGrab(const std::string& Bytes) {
        View.resize(480, 320);
        TMemoryStream S;
        S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        S.SetPosition(0);
        View.LoadFromStream(S);
        Image = View.viewport()->grab().toImage();
        if (const char* Dir = std::getenv("KELVARA_GRAB_DIR")) {
            Image.save(QString::fromLocal8Bit(Dir) + "/" + QString::number(qHash(QByteArray::fromStdString(Bytes))) + ".png");
        }
    }
    int Count(const QRect& Area, QColor Color, int Tolerance = 8) const {
        int N = 0;
        const QRect R = Area.intersected(Image.rect());
        for (int Y = R.top(); Y <= R.bottom(); ++Y) {
            for (int X = R.left(); X <= R.right(); ++X) {
                const QColor P = Image.pixelColor(X, Y);
                if (std::abs(P.red() - Color.red()) <= Tolerance &&
                    std::abs(P.green() - Color.green()) <= Tolerance &&
                    std::abs(P.blue() - Color.blue()) <= Tolerance) {
                    ++N;
                }
            }
        }
        return N;
    }
    // The longest run of pixels that are not the white background, along rows or along columns.
    int LongestLine(const QRect& Area, bool Horizontal) const {
        const QRect R = Area.intersected(Image.rect());
        int Longest = 0;
        const int Lines = Horizontal ? R.height() : R.width();
        const int Length = Horizontal ? R.width() : R.height();
        for (int L = 0; L < Lines; ++L) {
            int Run = 0;
            for (int I = 0; I < Length; ++I) {
                const QColor P = Horizontal ? Image.pixelColor(R.left() + I, R.top() + L)
                                            : Image.pixelColor(R.left() + L, R.top() + I);
                Run = P.lightness() < 230 ? Run + 1 : 0;
                Longest = std::max(Longest, Run);
            }
        }
        return Longest;
    }
    QRect BlockRect(const QString& Text) const {
        const QTextBlock B = View.document()->find(Text).block();
        return View.document()->documentLayout()->blockBoundingRect(B).toAlignedRect();
    }
    QRect TableRect(const QString& Text) const {
        QTextTable* T = View.document()->find(Text).currentTable();
        return T ? View.document()->documentLayout()->frameBoundingRect(T).toAlignedRect() : QRect();
    }
    QRect CellRect(const QString& Text) const {
        QTextCursor C = View.document()->find(Text);
        QTextTable* T = C.currentTable();
        if (!T) return {};
        const QTextTableCell Cell = T->cellAt(C.position());
        // A cell's extent: from its first block's top left to its last block's bottom right.
        auto* L = View.document()->documentLayout();
        QRectF First = L->blockBoundingRect(View.document()->findBlock(Cell.firstPosition()));
        QRectF Last = L->blockBoundingRect(View.document()->findBlock(Cell.lastPosition()));
        return First.united(Last).toAlignedRect();
    }
};

TEST(RtfFidelity, ParagraphShadingIsDrawnBehindTheParagraph) {
    const std::string Rtf = Fixture("writer-paragraph-shading.rtf");
    EXPECT_EQ(Paragraphs(*ReadRtf(Rtf)).toStdString(),
              "Agenda\nPlain paragraph.\nHalf shaded.\nAfter.");
    TGrab G(Rtf);
    const QRect Band = G.BlockRect("Agenda");
    // The heading's band is blue, and its white letters show on it.
    EXPECT_GT(G.Count(Band, QColor(31, 58, 147)), Band.width() * Band.height() / 2);
    EXPECT_GT(G.Count(Band, QColor(255, 255, 255), 40), 20);
    // Half of yellow over white; the paragraphs between stay unshaded.
    const QRect Half = G.BlockRect("Half shaded");
    EXPECT_GT(G.Count(Half, QColor(255, 255, 128)), Half.width() * Half.height() / 2);
    const QRect Plain = G.BlockRect("Plain paragraph");
    EXPECT_EQ(G.Count(Plain, QColor(31, 58, 147), 40), 0);
    EXPECT_EQ(G.Count(Plain, QColor(255, 255, 128)), 0);
}

TEST(RtfFidelity, TablesWithoutDeclaredBordersDrawNone) {
    const std::string Rtf = Fixture("word-borderless-table.rtf");
    EXPECT_EQ(Paragraphs(*ReadRtf(Rtf)).toStdString(),
              "Layout table:\nleft\nright\none\ntwo\nAfter.");
    TGrab G(Rtf);
    const QRect Table = G.TableRect("left");
    ASSERT_FALSE(Table.isEmpty());
    // Only the letters are dark: no line runs along the table's edges or between its cells.
    const QRect Around = Table.adjusted(-3, -3, 3, 3);
    EXPECT_LT(G.LongestLine(Around, true), 40);
    EXPECT_LT(G.LongestLine(Around, false), Table.height() / 2);
}

TEST(RtfFidelity, DeclaredBordersAndCellShadingAreDrawn) {
    const std::string Rtf = Fixture("word-declared-borders.rtf");
    EXPECT_EQ(Paragraphs(*ReadRtf(Rtf)).toStdString(), "Bordered:\nboxed\nunderlined\nAfter.");
    TGrab G(Rtf);
    const QRect Table = G.TableRect("boxed");
    ASSERT_FALSE(Table.isEmpty());
    const QRect Boxed = G.CellRect("boxed");
    const QRect Underlined = G.CellRect("underlined");
    // The first cell: a red box of two pixels (30 twips) round a green background.
    const QRect Box = Boxed.adjusted(-6, -6, 6, 6);
    EXPECT_GT(G.Count(Box, QColor(255, 0, 0), 30), 2 * (Boxed.width() + Boxed.height()));
    EXPECT_GT(G.Count(Box, QColor(0, 160, 0), 30), Boxed.width() * Boxed.height() / 2);
    // The second: a blue line under it only; no red, nothing above it.
    const QRect Second(Underlined.left() + 4, Table.top(), Underlined.width() - 4, Table.height());
    EXPECT_GT(G.Count(Second, QColor(0, 0, 255), 30), Underlined.width() / 2);
    EXPECT_LT(G.Count(Second, QColor(255, 0, 0), 30), 4);
    const QRect AboveSecond(Underlined.left() + 4, Table.top() - 2, Underlined.width() - 8, 5);
    EXPECT_LT(G.LongestLine(AboveSecond, true), 6);
    EXPECT_GT(G.LongestLine(Second, true), Underlined.width() / 2);
}

}  // namespace
