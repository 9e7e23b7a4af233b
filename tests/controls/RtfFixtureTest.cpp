// Documents written by real word processors: pandoc and LibreOffice Writer.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include "controls/RichTextProbe.h"

namespace {

// Parses a file under tests/data/rtf/ with ReadRtf; each test calls it again, so no test sees a
// document that another test has changed.
std::unique_ptr<QTextDocument> Fixture(const char* Name) {
    return ReadRtf(ReadTestFile(std::string("tests/data/rtf/") + Name));
}

// Compares the whole text, with paragraphs joined by line ends. This checks that quotes, dashes
// and accented letters are decoded, and that each list item starts with its bullet and a tab.
TEST(RtfFixture, PandocTextAndCharacters) {
    auto Doc = Fixture("pandoc.rtf");
    EXPECT_EQ(Paragraphs(*Doc).toStdString(),
              "Club Meeting Notes\n"
              "The Kelvara Code Club met on Friday to talk about new codes. Our café corner "
              "served “fresh” coffee — and tea – for everyone.\n"
              "Agenda\n"
              "•\tReview the Nintendo 64 list\n"
              "•\tTest Sega Saturn codes\n"
              "•\tPlan the summer contest\n"
              "Read more on the club site.\n"
              "Next meeting: naïve questions welcome, ‘as always’.");
}

// FormatOf reads the character format at the given words and BlockOf reads the paragraph format,
// so every check names a span that appears only once in the text.
TEST(RtfFixture, PandocFormatting) {
    auto Doc = Fixture("pandoc.rtf");
    QTextCharFormat Heading = FormatOf(*Doc, "Club Meeting Notes");
    QTextCharFormat Body = FormatOf(*Doc, "met on");
    EXPECT_EQ(Heading.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(Heading.fontPointSize(), 18.0);
    EXPECT_DOUBLE_EQ(FormatOf(*Doc, "Agenda").fontPointSize(), 16.0);
    EXPECT_EQ(Body.fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(Body.fontPointSize(), 12.0);
    EXPECT_EQ(Body.fontFamilies().toStringList(), QStringList{"Helvetica"});
    EXPECT_EQ(FormatOf(*Doc, "Kelvara Code Club").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(*Doc, "Friday").fontItalic());
    EXPECT_FALSE(FormatOf(*Doc, "to talk").fontItalic());
    EXPECT_TRUE(FormatOf(*Doc, "the club site").fontUnderline());
    EXPECT_FALSE(FormatOf(*Doc, "Read more").fontUnderline());

    // These values are twips over 15. For example, \li360 gives 360 / 15 = 24, and \sa180 gives
    // 180 / 15 = 12.
    QTextBlockFormat Item = BlockOf(*Doc, "Plan the summer");
    EXPECT_DOUBLE_EQ(Item.leftMargin(), 24.0);    // \li360
    EXPECT_DOUBLE_EQ(Item.textIndent(), -24.0);   // \fi-360
    EXPECT_DOUBLE_EQ(Item.bottomMargin(), 12.0);  // \sa180 given before its \par
    // The earlier list items have no space after them. Only the item whose \sa180 came before its
    // \par gets the 12.
    EXPECT_DOUBLE_EQ(BlockOf(*Doc, "Test Sega").bottomMargin(), 0.0);
    EXPECT_DOUBLE_EQ(BlockOf(*Doc, "Next meeting").bottomMargin(), 12.0);
}

// The style sheet, font table, generator name and list table must not appear as text. Each name is
// checked on its own, so a failure reports the name that leaked.
TEST(RtfFixture, WriterTextLeavesOutTablesOfTheHeader) {
    auto Doc = Fixture("writer.rtf");
    QString Text = Paragraphs(*Doc);
    EXPECT_TRUE(Text.startsWith("Summer Contest\nEntries close on 30 June.\n"))
        << Text.toStdString();
    EXPECT_TRUE(Text.endsWith("Questions to María – “the organiser”.")) << Text.toStdString();
    for (const char* Hidden : {"Normal", "Heading 1", "Times New Roman", "LibreOffice",
                               "Default Page Style", "bulletin", "Bullets"}) {
        EXPECT_FALSE(Text.contains(Hidden)) << Hidden;
    }
}

TEST(RtfFixture, WriterParagraphAndCharacterFormatting) {
    auto Doc = Fixture("writer.rtf");
    QTextCharFormat Title = FormatOf(*Doc, "Summer Contest");
    EXPECT_EQ(Title.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(Title.fontPointSize(), 24.0);
    EXPECT_EQ(Title.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    // Masking keeps only the horizontal part of the alignment, so any vertical flags cannot change
    // the result.
    EXPECT_EQ(BlockOf(*Doc, "Summer Contest").alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(BlockOf(*Doc, "Entries close").alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(BlockOf(*Doc, "The winning").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(FormatOf(*Doc, "30 June").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(*Doc, "Entries").fontWeight(), QFont::Normal);

    EXPECT_EQ(FormatOf(*Doc, "red").foreground().color(), QColor(192, 0, 0));
    // Colour is set only where the document declares it. Uncoloured text has no foreground
    // property at all, rather than an explicit black.
    EXPECT_FALSE(FormatOf(*Doc, "winning").hasProperty(QTextFormat::ForegroundBrush));

    QTextCharFormat Large = FormatOf(*Doc, "A larger serif line");
    EXPECT_DOUBLE_EQ(Large.fontPointSize(), 18.0);
    EXPECT_EQ(Large.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_EQ(FormatOf(*Doc, "monospaced codes").fontFamilies().toStringList(),
              QStringList{"DejaVu Sans Mono"});
    EXPECT_TRUE(FormatOf(*Doc, "Italic note").fontItalic());
    EXPECT_TRUE(FormatOf(*Doc, "underlined word").fontUnderline());
    EXPECT_TRUE(FormatOf(*Doc, "old rule").fontStrikeOut());
    EXPECT_FALSE(FormatOf(*Doc, "Italic note").fontStrikeOut());
}

// The expected text keeps the space that comes before each line end in this document.
TEST(RtfFixture, WriterBulletedList) {
    auto Doc = Fixture("writer.rtf");
    QString Text = Paragraphs(*Doc);
    EXPECT_TRUE(
        Text.contains("\n•\tFirst prize: a signed cartridge \n•\tSecond prize: the café "
                      "voucher \n"))
        << Text.toStdString();
    QTextBlockFormat Item = BlockOf(*Doc, "Second prize");
    // These values are not whole numbers: 709 / 15 ≈ 47.27 and -283 / 15 ≈ -18.87. That is why the
    // checks use a tolerance instead of exact equality.
    EXPECT_NEAR(Item.leftMargin(), 709 / 15.0, 1e-9);
    EXPECT_NEAR(Item.textIndent(), -283 / 15.0, 1e-9);
    // The text after the bullet lines up with the indented lines below it.
    ASSERT_EQ(Item.tabPositions().size(), 1);
    // The single tab stop equals the hanging indent, 283 / 15. The tab after the bullet therefore
    // ends at the left margin.
    EXPECT_NEAR(Item.tabPositions()[0].position, 283 / 15.0, 1e-9);
}

TEST(RtfFixture, WriterTableIsATable) {
    auto Doc = Fixture("writer.rtf");
    QTextCursor At = Doc->find("Nintendo 64");
    ASSERT_FALSE(At.isNull());
    QTextTable* Table = At.currentTable();
    ASSERT_NE(Table, nullptr);
    // These are assertions because the loop below reads each cell of a 3 by 2 grid, so any other
    // shape must stop the test first.
    ASSERT_EQ(Table->rows(), 3);
    ASSERT_EQ(Table->columns(), 2);
    const char* Cells[3][2] = {{"Console", "Codes"}, {"Nintendo 64", "128"}, {"Sega Saturn", "64"}};
    for (int R = 0; R < 3; ++R) {
        for (int C = 0; C < 2; ++C) {
            QTextTableCell Cell = Table->cellAt(R, C);
            QTextCursor Content = Cell.firstCursorPosition();
            // Moving the cursor from the cell's first position to its last, keeping the anchor,
            // selects all of that cell's text.
            Content.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            EXPECT_EQ(Content.selectedText().toStdString(), Cells[R][C]);
        }
    }
    // The paragraph after the table is outside it.
    EXPECT_EQ(Doc->find("Questions").currentTable(), nullptr);
    // The list paragraphs before the table must stay outside it as well.
    EXPECT_EQ(Doc->find("voucher").currentTable(), nullptr);
}

// Reads a bulletin from the sample site instead of the fixture folder.
TEST(RtfFixture, ClubBulletinShowsFormatted) {
    auto Doc = ReadRtf(ReadTestFile("sample-site/lists/bulletinNews.rtf"));
    QString Text = Paragraphs(*Doc);
    EXPECT_TRUE(Text.startsWith("Kelvara Code Club News\n")) << Text.toStdString();
    QTextCharFormat Title = FormatOf(*Doc, "Kelvara Code Club News");
    QTextCharFormat Body = FormatOf(*Doc, "Our members");
    EXPECT_EQ(Title.fontWeight(), QFont::Bold);
    // The title is compared with the body only by relative size, so any body size passes.
    EXPECT_GT(Title.fontPointSize(), Body.fontPointSize());
    EXPECT_EQ(Title.foreground().color(), QColor(0x1f, 0x3a, 0x93));
    EXPECT_EQ(BlockOf(*Doc, "Kelvara Code Club News").alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(FormatOf(*Doc, "NONE").foreground().color(), QColor(0xc0, 0, 0));
    EXPECT_EQ(FormatOf(*Doc, "142 new codes").fontWeight(), QFont::Bold);
    // Exactly four lines begin with a bullet and a tab. This counts the bulletin's list items.
    EXPECT_EQ(Text.count("\n•\t"), 4);
    EXPECT_TRUE(Text.contains("café") && Text.contains("“impossible”"));
}

}  // namespace
