// Search Codes in the code browser, against the bundled club site: the pages not held counted and
// fetched, the results as typed with the words marked, and a result opening its page at its code.
#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "ServedFixture.h"
#include "app/windows/SearchResults.h"
#include "app/windows/SearchWindow.h"

namespace {

using testing::HasSubstr;

class SearchCodes : public TServedFixture {
protected:
    static void SetUpTestSuite() { ServeFolder(KV_SOURCE_DIR "/sample-site"); }

    // Opens Search Codes from Form's list and runs Act inside its modal loop.
    static void WithSearch(TGameCode_Form& Form,
                           const std::function<void(TSearchCodes_Form&)>& Act) {
        bool Ran = false;
        QTimer::singleShot(0, [&] {
            Ran = true;
            Act(*Form.SearchCodes_Form);
            if (Form.SearchCodes_Form->isVisible()) Form.SearchCodes_Form->close();
        });
        Form.SearchCodesClick();
        EXPECT_TRUE(Ran);
    }

    static QString Cell(const TSearchCodes_Form& Search, int Row, int Column, int Role) {
        const QAbstractItemModel& Rows = *Search.Results_View->model();
        return Rows.data(Rows.index(Row, Column), Role).toString();
    }
};

TEST_F(SearchCodes, FetchesWhatIsNotHeldFindsAsTypedAndOpensThePageAtTheCode) {
    const auto Form = Browser();
    EXPECT_EQ(Form->SearchCodes_Action->shortcut(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_TRUE(Form->ListBox1->actions().contains(Form->SearchCodes_Action));
    Click(Form->List_Button);
    ASSERT_GT(Form->ListBox1->count(), 0);

    WithSearch(*Form, [](TSearchCodes_Form& Search) {
        // The bundled list names 26 pages.
        EXPECT_EQ(Search.Missing_Label->text(), "26 of 26 pages are not saved yet");
        EXPECT_TRUE(Search.Fetch_Button->isVisibleTo(&Search));
        QTest::keyClicks(Search.Query_Edit, "lives");
        EXPECT_EQ(Search.Results_View->model()->rowCount(), 0) << "nothing is held yet";

        QTest::mouseClick(Search.Fetch_Button, Qt::LeftButton);
        EXPECT_FALSE(Search.Fetch_Button->isVisibleTo(&Search))
            << Search.Missing_Label->text().toStdString();
        EXPECT_EQ(Search.Loaded().Missing.size() + Search.Loaded().Damaged.size(), 0u);
        QTest::keyClicks(Search.Query_Edit, " TRIALS");
        ASSERT_EQ(Search.Results_View->model()->rowCount(), 3);
        EXPECT_EQ(Cell(Search, 0, 0, Qt::DisplayRole), "Velvet Gorge Trials");
        EXPECT_EQ(Cell(Search, 0, 0, TSearchResults::MarkedRole), "Velvet Gorge <b>Trials</b>");
        EXPECT_EQ(Cell(Search, 1, 1, TSearchResults::MarkedRole), "Infinite <b>lives</b>");
        EXPECT_EQ(Cell(Search, 1, 2, Qt::DisplayRole), "800816BD 91D4 + 8005549F BE0F");

        // The second result, chosen from the keyboard without leaving the field.
        QTest::keyClick(Search.Query_Edit, Qt::Key_Down);
        QTest::keyClick(Search.Query_Edit, Qt::Key_Return);
        EXPECT_FALSE(Search.isVisible());
    });

    EXPECT_EQ(Form->ListBox1->Text(Form->ListBox1->ItemIndex()), "Quartz Piston Trials");
    ASSERT_FALSE(Form->Memo1->isHidden());
    const QString Selected = Form->Memo1->textCursor().selectedText();
    EXPECT_THAT(Selected.toStdString(), HasSubstr("Infinite lives"));
    EXPECT_THAT(Selected.toStdString(), HasSubstr("800816BD 91D4"));
    EXPECT_THAT(Selected.toStdString(), HasSubstr("8005549F BE0F"));
}

TEST_F(SearchCodes, ABlankQueryShowsNothing) {
    const auto Form = Browser();
    Click(Form->List_Button);
    Form->SaveAllPagesClick();
    WithSearch(*Form, [](TSearchCodes_Form& Search) {
        EXPECT_FALSE(Search.Fetch_Button->isVisibleTo(&Search));
        QTest::keyClicks(Search.Query_Edit, "   ");
        EXPECT_EQ(Search.Results_View->model()->rowCount(), 0);
        QTest::keyClick(Search.Query_Edit, Qt::Key_Return);
        EXPECT_TRUE(Search.isVisible()) << "nothing to choose";
    });
    EXPECT_TRUE(Form->Memo1->isHidden());
}

}  // namespace
