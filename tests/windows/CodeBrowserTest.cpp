/*
 * Tests the code browser window TGameCode_Form against a site served once for the whole suite,
 * with console lists under lists/ and N64 code pages under club/n64/. The window moves through
 * states A to E: fresh, list downloading, list shown, page downloading and page shown. ExpectState
 * checks each state by which controls are hidden and enabled, and DuringNextDownload lets a test
 * look or act while a download is still running. Other tests cover failed, broken, empty and
 * oversized responses, games without a page, and file names holding "=" or a space. They also
 * check that no download leaves a file in the document folder or the working folder.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include "Modal.h"
#include "ServedFixture.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ImageButton.h"
#include "app/windows/ListBox.h"
#include "app/windows/StatusBar.h"
#include "app/windows/WindowPlacement.h"
#include "controls/Gradbtn.h"
#include "core/Streams.h"
#include "support/BigBodyPeer.h"
#include "support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;

// A header line, then Name=file rows. "Sums" has a file name holding "=", so only the first "="
// splits a row. Lost, Quiet and Shy spell NONE in three cases, and each is taken as having no
// page. Gone has no file on the site, and Stale's page is written only by the test that uses it.
const char* const N64List =
    "[N64] test list\r\n"
    "Racer=racer.htm\r\n"
    "Sums=a=b.htm\r\n"
    "Lost=NONE\r\n"
    "Quiet=none\r\n"
    "Shy=None\r\n"
    "Gone=gone.htm\r\n"
    "Clash=clash.htm\r\n"
    "Stale=stale.htm\r\n"
    "\r\n";
// The expected rows in file order. The enum gives each row's index; since GameFiles holds the
// header first, a row's file entry sits at Row + 1, so Lost, at 2, maps to "NONE".
const Lines N64Rows = {"Racer", "Sums", "Lost", "Quiet", "Shy", "Gone", "Clash", "Stale"};
enum { Racer, Sums, Lost, Quiet, Shy, Gone, Clash, Stale };

const char* const RacerPage = "<html>\n<b>Racer</b> codes\nNOTE: master first\n</html>\n";
// Each tag becomes one space, so "<b>Racer</b> codes" is shown as " Racer  codes": one space for
// </b> plus the space already there.
const char* const RacerText = " \n Racer  codes\n\nNOTE: master first\n ";

class CodeBrowser : public TServedFixture {
protected:
    // The GB list is a header only, the PSX list is zero bytes, and no SAT list exists; the tests
    // for consoles 0, 2 and 3 rely on exactly that.
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", N64List);
            WriteSiteFile(Root, "lists/BulletinGB.ini", "[GB] nothing yet\r\n");
            WriteSiteFile(Root, "lists/BulletinPSX.ini", "");
            WriteSiteFile(Root, "club/n64/racer.htm", RacerPage);
            WriteSiteFile(Root, "club/n64/a=b.htm", "<p>Equals page</p>\n");
            WriteSiteFile(Root, "club/n64/clash.htm", "<p>Server page</p>\n");
        });
    }


    // Sets the current row as a user's choice would.
    static void Select(TGameCode_Form& F, int Row) { F.ListBox1->setCurrentRow(Row); }

    static void DoubleClick(TGameCode_Form& F, QPoint At) {
        // The point is in viewport coordinates, which is why callers pass a RowRect centre or a
        // spot inside the viewport.
        QTest::mouseDClick(F.ListBox1->viewport(), Qt::LeftButton, {}, At);
    }

    // Reads the rows through ListBox1->Text, so the comparison sees what the list holds and not
    // what was downloaded.
    static Lines Rows(const TGameCode_Form& F) {
        Lines R;
        for (int I = 0; I < F.ListBox1->count(); ++I)
            R.push_back(F.ListBox1->Text(I).toStdString());
        return R;
    }

    // Which of two sibling widgets is drawn on top.
    static bool InFront(QWidget* A, QWidget* B) {
        // A parent's children list follows stacking order, with later siblings drawn over earlier
        // ones and raise() moving a widget to the end.
        const QObjectList& Order = A->parent()->children();
        return Order.indexOf(A) > Order.indexOf(B);
    }

    struct TState {
        bool ListShown, MemoShown, ListButton, ListEnabled, ViewButton, ViewEnabled, ReturnButton,
            ReturnEnabled;
    };
    static void ExpectState(const TGameCode_Form& F, TState S, const char* Name) {
        // The state's name goes into the trace and each button's caption tags its own failure, so
        // a mismatch shows which state and which control.
        SCOPED_TRACE(Name);
        // Shown or hidden as the control itself is set, whether the window is showing or not; a
        // hidden button's enabled state is of no account.
        EXPECT_EQ(!F.ListBox1->isHidden(), S.ListShown);
        EXPECT_EQ(!F.Memo1->isHidden(), S.MemoShown);
        const struct {
            TGradButton* B;
            bool Shown, Enabled;
        } Buttons[] = {{F.List_Button, S.ListButton, S.ListEnabled},
                       {F.View_Button, S.ViewButton, S.ViewEnabled},
                       {F.Return_Button, S.ReturnButton, S.ReturnEnabled}};
        for (const auto& B : Buttons) {
            EXPECT_EQ(!B.B->isHidden(), B.Shown) << B.B->Caption();
            if (B.Shown) {
                EXPECT_EQ(B.B->isEnabled(), B.Enabled) << B.B->Caption();
            }
        }
    }
    // The states of the code browser, A to E.
    static constexpr TState Fresh{false, false, true, true, true, false, false, true};
    // Listing (B): the empty list is shown while both List and View are disabled; a list with no
    // rows stays in this shape.
    static constexpr TState Listing{true, false, true, false, true, false, false, true};
    // ListShown (C): a list is up, so View is enabled while List stays disabled.
    static constexpr TState ListShown{true, false, true, false, true, true, false, true};
    // PageLoading (D): the memo comes up, List and View are hidden, and Return is shown but
    // disabled until the page arrives.
    static constexpr TState PageLoading{true, true, false, false, false, false, true, false};
    // PageShown (E): the same as D with Return enabled.
    static constexpr TState PageShown{true, true, false, false, false, false, true, true};
    // ListAgain: the memo is still shown, behind the list, and List and View are back with View
    // enabled.
    static constexpr TState ListAgain{true, true, true, false, true, true, false, true};

    // Counts hidden entries too, so even a dotfile left in the document folder by a download fails
    // the check.
    bool DocumentFolderEmpty() const {
        return QDir(QString::fromStdString(Main->Downloads.Documents().Folder()))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }
};
}  // namespace

TEST_F(CodeBrowser, LayoutAsDesigned) {
    Desktop.PixelsPerInch = 144;  // keeps the designed size
    TGameCode_Form F;
    EXPECT_EQ(F.size(), QSize(461, 280));
    EXPECT_TRUE(F.windowFlags() & Qt::WindowCloseButtonHint);
    // It grows, but never below the size it was designed with.
    EXPECT_TRUE(F.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(F.minimumSize(), QSize(461, 280));
    const struct {
        QWidget* W;
        QRect Place;
    } Controls[] = {
        {F.PSX_Image, {0, 0, 113, 57}},        {F.GB_Image, {120, 0, 113, 57}},
        {F.N64_Image, {232, 0, 113, 57}},      {F.Sat_Image, {344, 0, 113, 57}},
        {F.Return_Button, {31, 224, 418, 25}}, {F.List_Button, {31, 224, 205, 25}},
        {F.View_Button, {243, 224, 205, 25}},  {F.Memo1, {32, 56, 409, 160}},
        {F.ListBox1, {32, 56, 409, 161}},      {F.StatusBar1, {0, 261, 461, 19}},
    };
    for (const auto& C : Controls)
        EXPECT_EQ(C.W->geometry(), C.Place) << C.W->metaObject()->className();
    for (QLabel* P : {F.PSX_Image, F.GB_Image, F.N64_Image, F.Sat_Image})
        EXPECT_EQ(P->pixmap().size(), QSize(500, 300));
    EXPECT_EQ(F.Return_Button->Caption(), "Return to List of Nintendo 64 Games");
    EXPECT_EQ(F.List_Button->Caption(), "Get List of Games");
    EXPECT_EQ(F.View_Button->Caption(), "View This Game's Codes");
    for (TGradButton* B : {F.Return_Button, F.List_Button, F.View_Button}) {
        EXPECT_EQ(B->font().pixelSize(), 15);
        EXPECT_TRUE(B->font().bold());
        EXPECT_EQ(B->FontColor(), clWhite);
    }
    EXPECT_EQ(F.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(F.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(F.Memo1->isReadOnly());
    EXPECT_EQ(F.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(F.StatusBar1->isSizeGripEnabled());
    EXPECT_EQ(F.GameFiles->Count(), 0);
    F.ListBox1->addItem("row");
    // One row is added only so that RowRect has something to measure; a row is 13 pixels tall.
    EXPECT_EQ(F.ListBox1->RowRect(0).height(), 13);
}

TEST_F(CodeBrowser, ScreenDensitySetsTheOuterSize) {
    Main->show();
    const QSize MainOuter = OuterSize(*Main);
    const struct {
        int Ppi;
        QSize Outer;
    } Resized[] = {{96, {486, 315}}, {120, MainOuter - QSize(16, 20)}};
    for (const auto& C : Resized) {
        Desktop.PixelsPerInch = C.Ppi;
        TGameCode_Form F;
        F.show();
        EXPECT_EQ(OuterSize(F), C.Outer) << C.Ppi;
        // The picture and the status bar follow the size.
        EXPECT_EQ(F.StatusBar1->geometry(), QRect(0, F.height() - 19, F.width(), 19));
        EXPECT_EQ(F.GB_Image->size(), QSize(F.width(), F.height() - 19));
    }
    // At 72 and 144 ppi the client area keeps the designed 461 by 280.
    for (int Ppi : {72, 144}) {  // the designed client size
        Desktop.PixelsPerInch = Ppi;
        TGameCode_Form F;
        F.show();
        EXPECT_EQ(F.size(), QSize(461, 280)) << Ppi;
    }
}

TEST_F(CodeBrowser, EachShowingRebuildsForItsConsole) {
    TGameCode_Form F;
    const struct {
        uint8_t Index;
        QLabel* Picture;
        const char *Code, *Name;
    } Consoles[] = {{0, F.GB_Image, "GB", "Nintendo GameBoy"},
                    {1, F.N64_Image, "N64", "Nintendo 64"},
                    {2, F.PSX_Image, "PSX", "Sony Playstation"},
                    {3, F.Sat_Image, "SAT", "Sega Saturn"}};
    for (const auto& C : Consoles) {
        // The index is set while the window is hidden; the next show() picks the picture, sets
        // ConsoleCode and ConsoleName, the captions and the title, and resets to state A. The
        // hide() at the end makes each pass a new showing.
        F.ConsoleIndex = C.Index;
        F.show();
        SCOPED_TRACE(C.Name);
        for (QLabel* P : {F.PSX_Image, F.GB_Image, F.N64_Image, F.Sat_Image})
            EXPECT_EQ(P->isVisible(), P == C.Picture);
        EXPECT_EQ(C.Picture->geometry(), QRect(0, 0, F.width(), F.height() - 19));
        // Index 0 among the form's children puts the picture at the bottom of the stacking order.
        EXPECT_EQ(F.children().indexOf(C.Picture), 0);  // behind every other control
        EXPECT_EQ(ConsoleCode, C.Code);
        EXPECT_EQ(ConsoleName, C.Name);
        EXPECT_EQ(F.List_Button->Caption(), std::string("Get List of ") + C.Code + " Games");
        EXPECT_EQ(F.Return_Button->Caption(),
                  std::string("Return to List of ") + C.Name + " Games");
        EXPECT_EQ(F.windowTitle().toStdString(), std::string(C.Name) + " Code Browser");
        ExpectState(F, Fresh, "A");
        F.hide();
    }
    // An index outside the table shows no picture and keeps the last console's texts.
    F.ConsoleIndex = 7;
    F.show();
    for (QLabel* P : {F.PSX_Image, F.GB_Image, F.N64_Image, F.Sat_Image})
        EXPECT_FALSE(P->isVisible());
    EXPECT_EQ(ConsoleCode, "SAT");
    EXPECT_EQ(F.windowTitle(), "Sega Saturn Code Browser");
}

TEST_F(CodeBrowser, ListThenPagesThenBackToTheList) {
    // Browser(1) gives a form for the Nintendo 64 list; each DuringNextDownload lambda runs while
    // the download the following click starts is still in progress.
    auto F = Browser(1);
    ExpectState(*F, Fresh, "A");

    DuringNextDownload([&] {
        ExpectState(*F, Listing, "B");
        EXPECT_EQ(F->ListBox1->count(), 0);
    });
    Click(F->List_Button);
    ExpectState(*F, ListShown, "C");
    EXPECT_EQ(Rows(*F), N64Rows);
    // The first row is selected as soon as the list arrives, so View can be pressed at once.
    EXPECT_EQ(F->ListBox1->ItemIndex(), 0);
    // GameFiles keeps the header and every file entry as written, NONE in any case included.
    EXPECT_EQ(F->GameFiles->Items(),
              (Lines{"[N64] test list", "racer.htm", "a=b.htm", "NONE", "none", "None", "gone.htm",
                     "clash.htm", "stale.htm"}));

    DuringNextDownload([&] {
        ExpectState(*F, PageLoading, "D");
        EXPECT_TRUE(F->Memo1->toPlainText().isEmpty());
    });
    Click(F->View_Button);
    ExpectState(*F, PageShown, "E");
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);
    // Showing the page raises the memo over the list; Return lowers it again without clearing its
    // text.
    EXPECT_TRUE(InFront(F->Memo1, F->ListBox1));

    Click(F->Return_Button);
    ExpectState(*F, ListAgain, "C again");
    EXPECT_TRUE(InFront(F->ListBox1, F->Memo1));
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);  // kept behind the list
    EXPECT_EQ(F->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(Rows(*F), N64Rows);  // not downloaded again

    // Another game; its file name holds "=".
    Select(*F, Sums);
    Click(F->View_Button);
    ExpectState(*F, PageShown, "E again");
    EXPECT_EQ(F->Memo1->toPlainText(), " Equals page ");
    EXPECT_TRUE(ErrorTexts().empty());
    // Neither page shown leaves anything in the document folder.
    EXPECT_TRUE(DocumentFolderEmpty());
}

// A failed list download used to leave both buttons disabled until the window was shown again.
TEST_F(CodeBrowser, AFailedListDownloadCanBeTriedAgain) {
    auto F = Browser(3);  // no list file for this console on the server yet
    Click(F->List_Button);
    EXPECT_EQ(ErrorTexts(), (Lines{"Could not get the Sega Saturn list from 127.0.0.1: the list is "
                                   "not on the server\nFile not found."}));
    // After the failure the window is back in state A with an empty status bar, so List can be
    // pressed again.
    ExpectState(*F, Fresh, "A");
    EXPECT_EQ(F->ListBox1->count(), 0);
    EXPECT_TRUE(StatusText(*F->StatusBar1).isEmpty());

    // The SAT list exists only for the second click and is removed right after, so later tests
    // still find none.
    WriteSiteFile(Root->path(), "lists/BulletinSAT.ini", "[SAT]\r\nRally=rally.htm\r\n");
    Click(F->List_Button);
    QFile::remove(Root->path() + "/lists/BulletinSAT.ini");
    ExpectState(*F, ListShown, "C");
    EXPECT_EQ(Rows(*F), Lines{"Rally"});
    // The retry that succeeds adds no second error.
    EXPECT_EQ(ErrorTexts().size(), 1u);
}

TEST_F(CodeBrowser, ListWithoutEntriesAndZeroLengthList) {
    auto F = Browser(0);  // a header line only
    Click(F->List_Button);
    // A list with only a header shows no rows, selects none (ItemIndex -1) and keeps both List and
    // View disabled.
    ExpectState(*F, Listing, "C, no rows");
    EXPECT_EQ(F->ListBox1->count(), 0);
    EXPECT_EQ(F->ListBox1->ItemIndex(), -1);
    EXPECT_TRUE(ErrorTexts().empty());

    auto G = Browser(2);  // zero bytes: an empty list, no error
    Click(G->List_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_EQ(G->ListBox1->count(), 0);
    EXPECT_FALSE(G->View_Button->isEnabled());
}

// A failed page download used to leave Return disabled until the window was shown again.
TEST_F(CodeBrowser, AFailedPageDownloadLeavesReturnWorking) {
    auto F = Browser(1);
    Click(F->List_Button);
    Select(*F, Gone);
    Click(F->View_Button);
    // Gone has no file on the site, so the second line of the error carries the client's not-found
    // text.
    EXPECT_EQ(ErrorTexts(), (Lines{"Could not get the code page of Gone from 127.0.0.1: the page "
                                   "is not on the server\nFile not found."}));
    // The window still reaches state E, with an empty memo, so Return is enabled.
    ExpectState(*F, PageShown, "E, nothing shown");
    EXPECT_TRUE(F->Memo1->toPlainText().isEmpty());

    Click(F->Return_Button);
    ExpectState(*F, ListAgain, "C again");
    Select(*F, Racer);
    Click(F->View_Button);
    ExpectState(*F, PageShown, "E");
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);
    EXPECT_EQ(ErrorTexts().size(), 1u);
}

// A "NONE" game used to do nothing at all; it now says why in the status bar, until another row
// is chosen.
TEST_F(CodeBrowser, GamesWithoutAPageSaySoInTheStatusBar) {
    auto F = Browser(1);
    Click(F->List_Button);
    // For each of NONE, none and None, neither the View click nor the double click downloads
    // anything. The window stays in C on the same row, and the status bar names the game until
    // another row is chosen.
    for (int Row : {Lost, Quiet, Shy}) {
        Select(*F, Row);
        EXPECT_TRUE(StatusText(*F->StatusBar1).isEmpty());
        Click(F->View_Button);
        DoubleClick(*F, F->ListBox1->RowRect(Row).center());
        // The trace name is the row's file entry, for instance "NONE" for Lost.
        ExpectState(*F, ListShown, F->GameFiles->Get(Row + 1).c_str());
        EXPECT_EQ(F->ListBox1->ItemIndex(), Row);
        EXPECT_EQ(StatusText(*F->StatusBar1),
                  QString::fromStdString(N64Rows[Row]) + " has no code page");
    }
    Select(*F, Racer);
    EXPECT_TRUE(StatusText(*F->StatusBar1).isEmpty());
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(CodeBrowser, DoubleClickViewsTheGameButNotWithNothingSelected) {
    auto F = Browser(1);
    Click(F->List_Button);
    DoubleClick(*F, F->ListBox1->RowRect(Racer).center());
    ExpectState(*F, PageShown, "E");
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);

    Click(F->Return_Button);
    F->ListBox1->clearSelection();
    // With the selection cleared, a double click below the last row must not open the page; the
    // list stays in front.
    DoubleClick(*F, QPoint(200, F->ListBox1->viewport()->height() - 3));  // below the rows
    ExpectState(*F, ListAgain, "nothing selected");
    EXPECT_TRUE(InFront(F->ListBox1, F->Memo1));

    // A header-only list has no row for the double click to land on, so no page is fetched and the
    // memo stays hidden.
    auto G = Browser(0);  // an empty list: the double click finds no row
    Click(G->List_Button);
    DoubleClick(*G, QPoint(20, 5));
    EXPECT_TRUE(G->Memo1->isHidden());
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(CodeBrowser, APageNamedLikeAFileOfTheUserLeavesThatFileAlone) {
    {
        // A relative path writes clash.htm into the current working folder, where a download of
        // the same name must not read it or overwrite it.
        QFile Mine("clash.htm");
        ASSERT_TRUE(Mine.open(QIODevice::WriteOnly));
        Mine.write("mine");
    }
    auto F = Browser(1);
    Click(F->List_Button);
    Select(*F, Clash);
    Click(F->View_Button);
    EXPECT_EQ(F->Memo1->toPlainText(), " Server page ");
    QFile Mine("clash.htm");
    ASSERT_TRUE(Mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(Mine.readAll(), "mine");
    EXPECT_TRUE(DocumentFolderEmpty());
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"clash.htm"});  // nothing else arrived
}

TEST_F(CodeBrowser, AnEmptyResponseNeverShowsAnOlderDocumentOfTheSameName) {
    auto F = Browser(1);
    Click(F->List_Button);
    Select(*F, Stale);
    // The page is served empty: an empty page, no error. Older ones carrying its name lie in the
    // working folder, where the program used to keep documents, and among the run's documents,
    // as a download that failed half-way would leave one.
    WriteSiteFile(Root->path(), "club/n64/stale.htm", "");
    WriteSiteFile(WorkDir.path(), "stale.htm", "<p>Old copy</p>\n");
    WriteSiteFile(QString::fromStdString(Main->Downloads.Documents().Folder()), "stale.htm", "<p>Left</p>\n");
    // The memo must stay empty, which shows that neither older copy was read in place of the empty
    // response.
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_TRUE(F->Memo1->toPlainText().isEmpty());
}

// The close box used to wait for the download to finish; it now cancels it, quietly, and the
// window goes once the handler has returned.
TEST_F(CodeBrowser, ClosingDuringADownloadCancelsItAndHidesTheWindowWhenTheHandlerHasFinished) {
    bool VisibleRightAfterClose = false;
    // The close comes from inside the page download, after the list has already been fetched.
    ASSERT_TRUE(ClickIntoModal(Main->N64_Button, [&] {
        TGameCode_Form& F = *GameCode_Form;
        Click(F.List_Button);
        DuringNextDownload([&] {
            F.close();
            VisibleRightAfterClose = F.isVisible();
        });
        Click(F.View_Button);
        EXPECT_FALSE(F.isVisible());
        // The handler ran to its end before the window went: back at the list.
        ExpectState(F, ListAgain, "C again");
    }));
    // close() does not hide the window at once; it goes only after the View handler has returned.
    EXPECT_TRUE(VisibleRightAfterClose);
    // The cancelled page leaves the memo empty.
    EXPECT_TRUE(GameCode_Form->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(ErrorTexts().empty());
    // The client is back in httpReady, so a later download can start.
    EXPECT_EQ(Main->HttpCli1->State(), httpReady);
    EXPECT_TRUE(DocumentFolderEmpty());
}

TEST_F(CodeBrowser, MadeOnFirstConsoleClickThenReusedForAnyConsole) {
    EXPECT_EQ(GameCode_Form, nullptr);
    TGameCode_Form* First = nullptr;
    ASSERT_TRUE(ClickIntoModal(Main->N64_Button, [&] {
        First = GameCode_Form;
        ASSERT_NE(First, nullptr);
        EXPECT_EQ(First->ConsoleIndex, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), First);
        Click(First->List_Button);
        First->close();
    }));
    ASSERT_NE(First, nullptr);
    // The N64 file entries are kept to show that opening the form for the other consoles does not
    // replace them.
    const Lines N64Files = First->GameFiles->Items();
    const struct {
        TImageButton* Button;
        uint8_t Index;
        const char* Title;
    } Others[] = {{Main->GameBoy_Btn, 0, "Nintendo GameBoy Code Browser"},
                  {Main->PSX_Button, 2, "Sony Playstation Code Browser"},
                  {Main->Sat_Button, 3, "Sega Saturn Code Browser"},
                  {Main->N64_Button, 1, "Nintendo 64 Code Browser"}};
    // Each console button reuses the same form, sets its index and title and resets it to state A
    // with no rows; the N64 button comes last, after the others.
    for (const auto& O : Others) {
        ASSERT_TRUE(ClickIntoModal(O.Button, [&] {
            EXPECT_EQ(GameCode_Form, First);
            EXPECT_EQ(First->ConsoleIndex, O.Index);
            EXPECT_EQ(First->windowTitle(), O.Title);
            ExpectState(*First, Fresh, O.Title);
            EXPECT_EQ(First->ListBox1->count(), 0);
            // The last list stays until the next list download replaces it.
            EXPECT_EQ(First->GameFiles->Items(), N64Files);
            First->close();
        }));
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(CodeBrowser, NoSecondActionWhileADownloadRuns) {
    auto F = Browser(1);
    Click(F->List_Button);
    // Input keeps flowing during a download; whatever path a double click in the list takes then,
    // it must not start a second download on the busy client.
    DuringNextDownload([&] { F->ListBox1->OnDblClick(F->ListBox1); });
    // The page download started by this click must still finish and show Racer with no error, so
    // the nested double click started nothing.
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    ExpectState(*F, PageShown, "E");
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);
}

TEST_F(CodeBrowser, ABrokenListResponseShowsAnErrorAndNoList) {
    // Over 400000 bytes of rows, while the reset case announces 1000000.
    std::string Rows = "[N64] many\r\n";
    for (int I = 0; Rows.size() < 400000; ++I)
        Rows += "Game " + std::to_string(I) + "=g" + std::to_string(I) + ".htm\r\n";
    const struct {
        const char* What;
        TTestServer::TScript Script;
        std::string Error;  // a pattern: how much a reset lets through varies
    } Cases[] = {
        {"binary garbage", {"\r\n\r\n", {std::string("\x1f\x8b\x08\0garbage\n\nrows", 18)}},
         "Invalid HTTP response \\(a zero byte in its header\\)"},
        {"a reset in the body",
         {"\r\n\r\n",
          {"HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n" + Rows},
          TTestServer::ResetAfterReply},
         "Connection reset after [0-9]+ bytes\\."},
        {"a body shorter than announced",
         {"\r\n\r\n", {"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + Rows.substr(0, 14)}},
         "Connection closed after 14 of 100000 bytes\\."},
    };
    // Each case gets its own scripted server as the list base while the club stays on the site;
    // clearing the recorded boxes keeps each case's error count at one.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer Broken;
        Broken.AddScript(C.Script);
        SetBaseUrlsForTesting("http://127.0.0.1:" + Broken.PortText() + "/lists/", Site->Url("club/"));
        Desktop.Boxes.clear();
        auto F = Browser(1);
        Click(F->List_Button);
        ASSERT_EQ(ErrorTexts().size(), 1u);
        // What failed and where on the first line, the client's own words on the second.
        EXPECT_THAT(ErrorTexts()[0],
                    testing::MatchesRegex("Could not get the Nintendo 64 list from 127\\.0\\.0\\.1: "
                                          "the download failed\n" + std::string(C.Error)));
        EXPECT_EQ(F->ListBox1->count(), 0);
        EXPECT_TRUE(DocumentFolderEmpty());
    }
}

TEST_F(CodeBrowser, AGameWhoseFileNameHoldsASpaceIsFetched) {
    // The shared list is rewritten for this test; the game's file name holds a space, and that
    // name must still fetch the page.
    WriteSiteFile(Root->path(), "lists/BulletinN64.ini", "[N64]\r\nSpaced Out=spaced out.htm\r\n");
    WriteSiteFile(Root->path(), "club/n64/spaced out.htm", "<p>Spaced page</p>\n");
    auto F = Browser(1);
    Click(F->List_Button);
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_EQ(F->Memo1->toPlainText(), " Spaced page ");
    // Puts back the suite's list for the tests that follow.
    WriteSiteFile(Root->path(), "lists/BulletinN64.ini", N64List);
}

TEST_F(CodeBrowser, ALinkPlantedInTheDocumentFolderLeadsNowhere) {
    QTemporaryDir Outside;
    const QString Target = Outside.filePath("precious.txt");
    WriteSiteFile(Outside.path(), "precious.txt", "untouched");
    const QString Folder = QString::fromStdString(Main->Downloads.Documents().Folder());
    auto F = Browser(1);
    Click(F->List_Button);
    Select(*F, Racer);
    // After the folder was cleared for this download and before its body arrives.
    DuringNextDownload([&] { QFile::link(Target, Folder + "/racer.htm"); });
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_EQ(F->Memo1->toPlainText().toStdString(), RacerText);
    // The file outside the document folder keeps its content, so the body was not written through
    // the link.
    QFile Precious(Target);
    ASSERT_TRUE(Precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(Precious.readAll(), "untouched");
}

TEST_F(CodeBrowser, AListOrPageLongerThanTheCapFailsAndLeavesNoFile) {
    // The cap is 64 MiB, which is 67108864 bytes. The endless list body has no Content-Length, and
    // the page announces 70000000 bytes, which is above the cap.
    const std::string TooLong = "Document too large (more than 64 MiB)";
    const int64_t Endless = int64_t{1} << 40;
    {
        TBigBodyPeer Lists("HTTP/1.0 200 OK\r\n\r\n[N64] endless\r\n", Endless);
        SetBaseUrlsForTesting("http://127.0.0.1:" + std::to_string(Lists.Port()) + "/lists/",
                              Site->Url("club/"));
        auto F = Browser(1);
        Click(F->List_Button);
        EXPECT_EQ(ErrorTexts(),
                  (Lines{"Could not get the Nintendo 64 list from 127.0.0.1: the download "
                         "failed\n" + ErrorBoxText(TooLong)}));
        EXPECT_EQ(F->ListBox1->count(), 0);
        EXPECT_TRUE(DocumentFolderEmpty());
    }
    // The list comes from the site before pages are pointed at the big peer, so only the page
    // download runs into the cap.
    SetBaseUrlsForTesting(Site->Url("lists/"), Site->Url("club/"));
    auto F = Browser(1);
    Click(F->List_Button);
    TBigBodyPeer Pages("HTTP/1.0 200 OK\r\nContent-Length: 70000000\r\n\r\n", 70000000);
    SetBaseUrlsForTesting(Site->Url("lists/"),
                          "http://127.0.0.1:" + std::to_string(Pages.Port()) + "/club/");
    // Clears the boxes the list stage left, so ErrorTexts holds only the page error.
    Desktop.Boxes.clear();
    Click(F->View_Button);
    EXPECT_EQ(ErrorTexts(),
              (Lines{"Could not get the code page of Racer from 127.0.0.1: the download "
                     "failed\n" + ErrorBoxText(TooLong)}));
    EXPECT_TRUE(F->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(DocumentFolderEmpty());
}

TEST_F(CodeBrowser, AnEnormousLineIsShownCutIntoLines) {
    std::string Line;
    // Adds one digit per pass until the line is exactly 250000 characters long.
    for (int I = 0; Line.size() < 250000; ++I) Line += std::to_string(I % 10);
    WriteSiteFile(Root->path(), "club/n64/racer.htm", Line + "\nsecond\n");
    auto F = Browser(1);
    Click(F->List_Button);
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    const QStringList Shown = F->Memo1->toPlainText().split('\n');
    // The line is shown cut into 100000, 100000 and 50000 characters, with "second" on the fourth
    // line.
    ASSERT_EQ(Shown.size(), 4);
    EXPECT_EQ(Shown[0].size(), 100000);
    EXPECT_EQ(Shown[1].size(), 100000);
    EXPECT_EQ((Shown[0] + Shown[1] + Shown[2]).toStdString(), Line);
    EXPECT_EQ(Shown[3], "second");
    // Puts back the Racer page for the tests that follow.
    WriteSiteFile(Root->path(), "club/n64/racer.htm", RacerPage);
}
