#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "ServedFixture.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ListBox.h"
#include "app/windows/News.h"
#include "controls/Gradbtn.h"
#include "controls/RichEdit.h"
#include "core/Streams.h"

namespace {
// The club site that ships with the program, served as ./scripts/run serves it.
class SampleSite : public TServedFixture {
protected:
    static void SetUpTestSuite() { ServeFolder(KV_SOURCE_DIR "/sample-site"); }
};
}  // namespace

TEST_F(SampleSite, EveryConsoleListsItsGamesAndShowsTheirPages) {
    for (uint8_t Index = 0; Index < 4; ++Index) {
        TGameCode_Form F;
        F.ConsoleIndex = Index;
        F.show();
        SCOPED_TRACE(ConsoleName);
        QTest::mouseClick(F.List_Button, Qt::LeftButton);
        ASSERT_GE(F.ListBox1->count(), 24);
        int Pages = 0, WithoutPage = 0;
        for (int Row = 0; Row < F.ListBox1->count(); ++Row) {
            const std::string File = F.GameFiles->Get(Row + 1);
            if (QString::fromStdString(File).compare("none", Qt::CaseInsensitive) == 0) {
                ++WithoutPage;
                continue;
            }
            F.ListBox1->setCurrentRow(Row);
            QTest::mouseClick(F.View_Button, Qt::LeftButton);
            const QString Text = F.Memo1->toPlainText();
            // The page names its game, its mark-up is gone and its note starts a line of its own.
            EXPECT_TRUE(Text.contains(F.ListBox1->Text(Row))) << File;
            EXPECT_FALSE(Text.contains("<td") || Text.contains("</")) << File;
            EXPECT_TRUE(Text.contains("\nNOTE: The master code")) << File;
            ++Pages;
            QTest::mouseClick(F.Return_Button, Qt::LeftButton);
        }
        EXPECT_GT(Pages, 20);
        EXPECT_GE(WithoutPage, 2);
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(SampleSite, TheNewsWindowShowsTheClubsBulletinFormatted) {
    TNewsForm F;
    F.show();
    QTest::mouseClick(F.Return_Button, Qt::LeftButton);
    EXPECT_TRUE(ErrorTexts().empty());
    const QTextDocument& Doc = *F.RichEdit1->document();
    EXPECT_TRUE(Doc.toPlainText().contains("Kelvara Code Club News"));
    // Formatted, not shown as its source: no control words, and some text in bold.
    EXPECT_FALSE(Doc.toPlainText().contains("\\rtf1"));
    bool Bold = false;
    for (QTextBlock B = Doc.begin(); B.isValid() && !Bold; B = B.next())
        for (auto It = B.begin(); !It.atEnd(); ++It)
            Bold = Bold || It.fragment().charFormat().fontWeight() >= QFont::Bold;
    EXPECT_TRUE(Bold);
}
