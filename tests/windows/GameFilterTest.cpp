// Filtering the code browser's list as you type: the row chosen in a filtered list opens that
// game's page in every state of the window, against a site served locally.
#include <gmock/gmock.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "ServedFixture.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ListBox.h"
#include "app/windows/ListFilter.h"
#include "app/windows/StatusBar.h"
#include "controls/Gradbtn.h"

namespace {
using Lines = std::vector<std::string>;

// Every row of the served list in file order, including the game whose page is NONE and the one
// whose page is never written to the site.
const Lines AllRows = {"Orbit Yeti Rally", "Rally Cross", "Lost Rally", "Gone Rally", "Zelda"};
// The rows that hold "rally" in any case, which is also the first four of AllRows, so a row number
// means the same game in both lists.
const Lines RallyRows = {"Orbit Yeti Rally", "Rally Cross", "Lost Rally", "Gone Rally"};

class GameFilter : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            // Gone Rally names gone.htm, which is not written below, so its download fails with
            // the server's not-found error; Lost Rally has NONE and so no page to fetch.
            WriteSiteFile(Root, "lists/BulletinN64.ini",
                          "[N64] filter list\r\n"
                          "Orbit Yeti Rally=orbit.htm\r\n"
                          "Rally Cross=cross.htm\r\n"
                          "Lost Rally=NONE\r\n"
                          "Gone Rally=gone.htm\r\n"
                          "Zelda=zelda.htm\r\n");
            // Each page shows in the memo as its paragraph text with a space on either side, as
            // the tests compare.
            WriteSiteFile(Root, "club/n64/orbit.htm", "<p>Orbit page</p>\n");
            WriteSiteFile(Root, "club/n64/cross.htm", "<p>Cross page</p>\n");
            WriteSiteFile(Root, "club/n64/zelda.htm", "<p>Zelda page</p>\n");
        });
    }

    // A code browser with its list, the keyboard on the list.
    static std::unique_ptr<TGameCode_Form> Listed() {
        auto F = Browser();
        Click(F->List_Button);
        // The keyboard must be on the list, since only characters typed there open the filter
        // field.
        F->ListBox1->setFocus();
        return F;
    }
    static Lines Rows(const TGameCode_Form& F) {
        Lines R;
        // Reads the rows the list shows, so a filter's hidden rows are left out.
        for (int I = 0; I < F.ListBox1->count(); ++I) R.push_back(F.ListBox1->Text(I).toStdString());
        return R;
    }
    static std::string Chosen(const TGameCode_Form& F) {
        return F.ListBox1->Text(F.ListBox1->ItemIndex()).toStdString();
    }
    static QLineEdit* Field(const TGameCode_Form& F) { return F.Filter->Field(); }
    // Clears first, so the query replaces what the field held rather than adding to it.
    static void Type(const TGameCode_Form& F, const char* Query) {
        Field(F)->clear();
        QTest::keyClicks(Field(F), Query);
    }
    static std::string Page(const TGameCode_Form& F) { return F.Memo1->toPlainText().toStdString(); }
    // Looks the page up among the main window's saved copies by its full address on the club site.
    bool Saved(const std::string& File) const {
        return Main->Copies.Find(ClubSiteBaseUrl() + "n64/" + File).has_value();
    }
};
}  // namespace

TEST_F(GameFilter, TypingOnTheListFiltersAndEscapeClearsItThenClosesTheWindow) {
    const auto F = Listed();
    ASSERT_TRUE(Field(*F)->isHidden());
    QTest::keyClick(F->ListBox1, Qt::Key_Space);  // Space still selects on the list
    EXPECT_TRUE(Field(*F)->isHidden());

    // The first character typed on the list opens the field and is kept as its first character.
    QTest::keyClicks(F->ListBox1, "R");
    ASSERT_TRUE(Field(*F)->isVisible());
    EXPECT_TRUE(Field(*F)->hasFocus());
    EXPECT_EQ(Field(*F)->text(), "R") << "the character goes into the field";
    const QRect List = F->ListBox1->geometry();
    EXPECT_TRUE(List.contains(Field(*F)->geometry())) << "over the list";
    EXPECT_GE(Field(*F)->geometry().bottom(), List.bottom() - 1) << "along its lower edge";

    // The match is on part of the name and ignores case: "RALLY CR" keeps only "Rally Cross",
    // which becomes the chosen row.
    QTest::keyClicks(Field(*F), "ALLY cr");
    EXPECT_EQ(Rows(*F), (Lines{"Rally Cross"}));
    EXPECT_EQ(Chosen(*F), "Rally Cross");

    // Escape in the field clears and hides it and gives back every row, with the keyboard returned
    // to the list.
    QTest::keyClick(Field(*F), Qt::Key_Escape);
    EXPECT_TRUE(Field(*F)->isHidden());
    EXPECT_TRUE(Field(*F)->text().isEmpty());
    EXPECT_EQ(Rows(*F), AllRows);
    EXPECT_EQ(Chosen(*F), "Rally Cross") << "the chosen game stays chosen";
    EXPECT_TRUE(F->ListBox1->hasFocus());
    EXPECT_TRUE(F->isVisible());

    // A filter set with the keyboard on the list: Escape there clears it, and then closes.
    QTest::keyClicks(F->ListBox1, "zel");
    // Typing moved the keyboard into the field; it goes back to the list so that Escape reaches
    // the list's own handling.
    F->ListBox1->setFocus();
    QTest::keyClick(F->ListBox1, Qt::Key_Escape);
    EXPECT_EQ(Rows(*F), AllRows);
    EXPECT_TRUE(Field(*F)->isHidden());
    EXPECT_EQ(Chosen(*F), "Zelda");
    ASSERT_TRUE(F->isVisible());
    // With no filter left, the next Escape closes the window.
    QTest::keyClick(F->ListBox1, Qt::Key_Escape);
    EXPECT_FALSE(F->isVisible());
}

TEST_F(GameFilter, CtrlLOpensTheFieldFromTheListOnly) {
    const auto F = Browser();
    // Before the list is shown the shortcut opens nothing.
    QTest::keyClick(F.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Field(*F)->isHidden()) << "no list yet";
    Click(F->List_Button);
    ASSERT_TRUE(F->ListBox1->actions().contains(F->Filter_Action));
    EXPECT_EQ(F->Filter_Action->text(), "Filter Games");
    EXPECT_EQ(F->Filter_Action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QTest::keyClick(F.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(Field(*F)->isVisible());
    EXPECT_TRUE(Field(*F)->hasFocus());

    // The field is closed first so that View opens the first row, Orbit Yeti Rally.
    QTest::keyClick(Field(*F), Qt::Key_Escape);
    Click(F->View_Button);
    ASSERT_EQ(Page(*F), " Orbit page ");
    QTest::keyClick(F.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Field(*F)->isHidden()) << "not over a page";
}

// View, a double click and Enter in the field open the shown row's game; Return comes back to
// the same filtered list.
TEST_F(GameFilter, TheChosenRowOpensThatGameInEveryState) {
    const auto F = Listed();
    QTest::keyClicks(F->ListBox1, "rally");
    ASSERT_EQ(Rows(*F), RallyRows);
    // Down in the field moves the chosen row of the filtered list, here from the first row to the
    // second.
    QTest::keyClick(Field(*F), Qt::Key_Down);
    EXPECT_EQ(Chosen(*F), "Rally Cross");
    QTest::keyClick(Field(*F), Qt::Key_Return);
    EXPECT_EQ(Page(*F), " Cross page ");
    EXPECT_FALSE(F->Return_Button->isHidden());
    EXPECT_TRUE(Field(*F)->isHidden()) << "not over the page";

    // Return gives back the field with its text, the filtered rows and the row chosen before.
    Click(F->Return_Button);
    EXPECT_TRUE(Field(*F)->isVisible());
    EXPECT_EQ(Field(*F)->text(), "rally");
    EXPECT_EQ(Rows(*F), RallyRows);
    EXPECT_EQ(Chosen(*F), "Rally Cross");

    QTest::mouseDClick(F->ListBox1->viewport(), Qt::LeftButton, {},
                       F->ListBox1->RowRect(0).center());
    EXPECT_EQ(Page(*F), " Orbit page ");
    Click(F->Return_Button);

    // A game without a page says so; a failed download leaves Return working, the filter kept.
    F->ListBox1->setCurrentRow(2);
    Click(F->View_Button);
    EXPECT_EQ(StatusText(*F->StatusBar1), "Lost Rally has no code page");
    EXPECT_TRUE(F->Return_Button->isHidden());
    F->ListBox1->setCurrentRow(3);
    Click(F->View_Button);
    // The failed download is the only error box of this test, which the count at its end relies
    // on.
    EXPECT_EQ(ErrorTexts(), (Lines{"Could not get the code page of Gone Rally from 127.0.0.1: the "
                                   "page is not on the server\nFile not found."}));
    EXPECT_TRUE(Page(*F).empty());
    Click(F->Return_Button);
    EXPECT_EQ(Rows(*F), RallyRows);
    EXPECT_EQ(Chosen(*F), "Gone Rally");

    Type(*F, "ZELDA");
    EXPECT_EQ(Rows(*F), (Lines{"Zelda"}));
    EXPECT_TRUE(F->View_Button->isEnabled());
    Click(F->View_Button);
    EXPECT_EQ(Page(*F), " Zelda page ");
    Click(F->Return_Button);

    // A query that matches nothing empties the list and disables View, so Enter opens no page and
    // adds no error box.
    Type(*F, "nothing");
    EXPECT_TRUE(Rows(*F).empty());
    EXPECT_FALSE(F->View_Button->isEnabled());
    QTest::keyClick(Field(*F), Qt::Key_Return);
    EXPECT_TRUE(F->Return_Button->isHidden()) << "nothing to open";
    EXPECT_EQ(ErrorTexts().size(), 1u);
}

TEST_F(GameFilter, SaveAllPagesSavesTheGamesShown) {
    const auto F = Listed();
    QTest::keyClicks(F->ListBox1, "rally");
    // Saves only the rows the filter shows, so Zelda's page is never fetched.
    F->SaveAllPagesClick();
    EXPECT_TRUE(Saved("orbit.htm"));
    EXPECT_TRUE(Saved("cross.htm"));
    EXPECT_FALSE(Saved("zelda.htm")) << "not shown";
}

TEST_F(GameFilter, ANewListComesWithoutTheFilter) {
    auto F = Listed();
    QTest::keyClicks(F->ListBox1, "zel");
    ASSERT_EQ(Rows(*F), (Lines{"Zelda"}));
    // Hiding and showing the window again drops the field and its text.
    F->hide();
    F->show();
    EXPECT_TRUE(Field(*F)->isHidden());
    EXPECT_TRUE(Field(*F)->text().isEmpty());
    // The list loaded anew shows every row with its first row chosen.
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), AllRows);
    EXPECT_EQ(Chosen(*F), "Orbit Yeti Rally");
}
