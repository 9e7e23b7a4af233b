// The secondary windows without a mouse: Tab order, Space and Enter on the gradient buttons, the
// list's selection, and where the focus starts.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Modal.h"
#include "ServedFixture.h"
#include "app/windows/About.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/FindInPage.h"
#include "app/windows/ImageButton.h"
#include "app/windows/ListBox.h"
#include "app/windows/News.h"
#include "controls/Gradbtn.h"
#include "controls/RichEdit.h"

namespace {

class Keyboard : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini",
                          "[N64]\r\nRacer=racer.htm\r\nSums=sums.htm\r\nLost=NONE\r\n");
            WriteSiteFile(Root, "club/n64/racer.htm", "<p>Racer codes</p>\n");
            WriteSiteFile(Root, "club/n64/sums.htm", "<p>Sums codes</p>\n");
            WriteSiteFile(Root, "lists/bulletinNews.rtf", "{\\rtf1\\ansi Club news\\par}\n");
        });
    }

    // Shows Window as the active window, as the user would meet it.
    static void ShowActive(QWidget& Window) {
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    // A key pressed and released where the keyboard focus is.
    static void Key(QWidget& Window, Qt::Key K, Qt::KeyboardModifiers Modifiers = {}) {
        QWidget* Target = QApplication::focusWidget();
        QTest::keyClick(Target ? Target : &Window, K, Modifiers);
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    static std::string Name(const TGameCode_Form& F) {
        QWidget* W = Focus();
        if (W == F.List_Button) return "List";
        if (W == F.View_Button) return "View";
        if (W == F.Return_Button) return "Return";
        if (W == F.ListBox1) return "ListBox";
        if (W == F.Memo1) return "Memo";
        if (W == &F) return "window";
        return W ? W->metaObject()->className() : "none";
    }

    static bool AnyButtonFocused(const QWidget& Window) {
        for (TGradButton* B : Window.findChildren<TGradButton*>())
            if (B->hasFocus()) return true;
        return false;
    }
};

}  // namespace

// The whole round trip of the code browser, from the list to a page and back, with keys only.
TEST_F(Keyboard, CodeBrowserRoundTripWithoutAMouse) {
    auto* F = new TGameCode_Form;  // closed by Escape at the end, then deleted here
    std::unique_ptr<TGameCode_Form> Owner(F);
    F->ConsoleIndex = 1;
    ShowActive(*F);
    // The first button that can act has the focus, its mark hidden until a key is pressed.
    ASSERT_EQ(Name(*F), "List");
    EXPECT_FALSE(F->List_Button->FocusMarked());
    EXPECT_FALSE(F->testAttribute(Qt::WA_KeyboardFocusChange));

    Key(*F, Qt::Key_Space);
    ASSERT_EQ(F->ListBox1->count(), 3);
    EXPECT_TRUE(F->testAttribute(Qt::WA_KeyboardFocusChange));
    // The button went disabled under the focus; the list has it now.
    ASSERT_EQ(Name(*F), "ListBox");
    Key(*F, Qt::Key_Down);
    EXPECT_EQ(F->ListBox1->ItemIndex(), 1);

    // Enter on the list opens the page; each way back leads to the list with the page kept.
    const Qt::Key Enters[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return};
    const struct {
        Qt::Key Back;
        Qt::KeyboardModifiers Modifiers;
    } Backs[] = {{Qt::Key_Escape, {}}, {Qt::Key_Left, Qt::AltModifier}, {Qt::Key_Backspace, {}}};
    for (int I = 0; I < 3; ++I) {
        Key(*F, Enters[I]);
        ASSERT_EQ(F->Memo1->toPlainText(), " Sums codes ");
        ASSERT_EQ(Name(*F), "Memo");
        Key(*F, Backs[I].Back, Backs[I].Modifiers);
        EXPECT_TRUE(F->Return_Button->isHidden()) << I;
        EXPECT_EQ(Name(*F), "ListBox") << I;
        EXPECT_EQ(F->Memo1->toPlainText(), " Sums codes ") << I;
        EXPECT_TRUE(F->isVisible()) << I;
    }

    Key(*F, Qt::Key_Tab);
    ASSERT_EQ(Name(*F), "View");
    EXPECT_TRUE(F->View_Button->FocusMarked());
    Key(*F, Qt::Key_Return);
    EXPECT_EQ(F->Memo1->toPlainText(), " Sums codes ");
    EXPECT_EQ(Name(*F), "Memo");

    // Tab passes the list behind the page by, and the page does not take the Tab as text.
    Key(*F, Qt::Key_Tab);
    ASSERT_EQ(Name(*F), "Return");
    Key(*F, Qt::Key_Tab);
    EXPECT_EQ(Name(*F), "Memo");
    EXPECT_EQ(F->Memo1->toPlainText(), " Sums codes ");
    Key(*F, Qt::Key_Tab);
    ASSERT_EQ(Name(*F), "Return");
    Key(*F, Qt::Key_Space);
    EXPECT_TRUE(F->Return_Button->isHidden());
    EXPECT_EQ(Name(*F), "View");

    // Shift+Tab walks back to the list, and on round to View.
    Key(*F, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Name(*F), "ListBox");
    Key(*F, Qt::Key_Up);
    EXPECT_EQ(F->ListBox1->ItemIndex(), 0);
    Key(*F, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Name(*F), "View");
    Key(*F, Qt::Key_Enter);
    EXPECT_EQ(F->Memo1->toPlainText(), " Racer codes ");

    // Escape on the page goes back; Escape on the list, no filter set, closes the window.
    Key(*F, Qt::Key_Escape);
    ASSERT_TRUE(F->Return_Button->isHidden());
    F->ListBox1->setFocus();
    Key(*F, Qt::Key_Escape);
    EXPECT_FALSE(F->isVisible());
    EXPECT_TRUE(ErrorTexts().empty());
}

// After Escape cancels a download, or a download fails, a control that acts has the focus: Space
// or Enter tries again at once, with no Tab first.
TEST_F(Keyboard, AfterACancelOrAFailureTheKeysActAtOnce) {
    auto F = std::make_unique<TGameCode_Form>();
    F->ConsoleIndex = 1;
    ShowActive(*F);
    const auto ListsAt = [](const std::string& Base) { SetBaseUrlsForTesting(Base + "lists/", Site->Url("club/")); };
    const auto PagesAt = [](const std::string& Base) { SetBaseUrlsForTesting(Site->Url("lists/"), Base + "club/"); };
    {
        TTestServer Silent;
        Silent.AddScript({"\r\n\r\n", {}, TTestServer::AwaitPeerClose});
        ListsAt("http://127.0.0.1:" + Silent.PortText() + "/");
        TOnRequest Cancel(Silent, [&] { Key(*F, Qt::Key_Escape); });
        Key(*F, Qt::Key_Space);
    }
    ASSERT_TRUE(F->ListBox1->isHidden());
    ASSERT_EQ(Name(*F), "List");
    ListsAt(Site->Url(""));
    Key(*F, Qt::Key_Space);
    ASSERT_EQ(F->ListBox1->count(), 3);

    // A page cancelled: back on the list, where Enter opens it again.
    {
        TTestServer Silent;
        Silent.AddScript({"\r\n\r\n", {}, TTestServer::AwaitPeerClose});
        PagesAt("http://127.0.0.1:" + Silent.PortText() + "/");
        TOnRequest Cancel(Silent, [&] { Key(*F, Qt::Key_Escape); });
        Key(*F, Qt::Key_Return);
    }
    ASSERT_EQ(Name(*F), "ListBox");
    PagesAt(Site->Url(""));
    Key(*F, Qt::Key_Return);
    EXPECT_EQ(F->Memo1->toPlainText(), " Racer codes ");
    Key(*F, Qt::Key_Escape);

    // A page that failed: Return has the focus, and Enter goes back to the list.
    {
        TTestServer Missing;
        Missing.AddScript({"\r\n\r\n", {"HTTP/1.0 404 Not Found\r\n\r\n"}});
        PagesAt("http://127.0.0.1:" + Missing.PortText() + "/");
        Key(*F, Qt::Key_Return);
    }
    EXPECT_EQ(ErrorTexts().size(), 1u);
    ASSERT_EQ(Name(*F), "Return");
    Key(*F, Qt::Key_Return);
    EXPECT_TRUE(F->Return_Button->isHidden());
    EXPECT_EQ(Name(*F), "View");

    // The news window: Get News again.
    TNewsForm News;
    ShowActive(News);
    {
        TTestServer Silent;
        Silent.AddScript({"\r\n\r\n", {}, TTestServer::AwaitPeerClose});
        ListsAt("http://127.0.0.1:" + Silent.PortText() + "/");
        TOnRequest Cancel(Silent, [&] { Key(News, Qt::Key_Escape); });
        Key(News, Qt::Key_Return);
    }
    ASSERT_EQ(Focus(), News.Return_Button);
    ListsAt(Site->Url(""));
    Key(News, Qt::Key_Return);
    EXPECT_EQ(News.RichEdit1->toPlainText(), "Club news");
}

// Backspace in the find field edits the field; the page stays.
TEST_F(Keyboard, BackspaceInTheFindFieldStaysThere) {
    TGameCode_Form F;
    F.ConsoleIndex = 1;
    ShowActive(F);
    Key(F, Qt::Key_Space);
    Key(F, Qt::Key_Return);
    ASSERT_EQ(Name(F), "Memo");
    Key(F, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(Focus(), F.Find->Field());
    QTest::keyClicks(F.Find->Field(), "ac");
    Key(F, Qt::Key_Backspace);
    EXPECT_EQ(F.Find->Field()->text(), "a");
    EXPECT_FALSE(F.Return_Button->isHidden());
}

// Space clicks on its release and shows the button pressed while held; a disabled button takes
// no focus and no key; other keys reach the window.
TEST_F(Keyboard, SpaceAndEnterClickTheFocusedButtonOnly) {
    TAbout_Form F;
    ShowActive(F);
    EXPECT_FALSE(AnyButtonFocused(F));
    Key(F, Qt::Key_Tab);
    ASSERT_EQ(Focus(), F.Web_Button);
    QTest::keyPress(F.Web_Button, Qt::Key_Space);
    EXPECT_TRUE(F.Web_Button->Pressed());
    EXPECT_TRUE(Desktop.Started.empty());
    QTest::keyRelease(F.Web_Button, Qt::Key_Space);
    EXPECT_FALSE(F.Web_Button->Pressed());
    EXPECT_EQ(Desktop.Started.size(), 1u);
    Key(F, Qt::Key_Enter);
    EXPECT_EQ(Desktop.Started.size(), 2u);

    Key(F, Qt::Key_Tab);
    ASSERT_EQ(Focus(), F.Ok_Button);
    Key(F, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focus(), F.Web_Button);

    F.Web_Button->setEnabled(false);  // the focus moves on and Tab passes it by
    EXPECT_EQ(Focus(), F.Ok_Button);
    Key(F, Qt::Key_Tab);
    EXPECT_EQ(Focus(), F.Ok_Button);
    EXPECT_EQ(Desktop.Started.size(), 2u);

    Key(F, Qt::Key_Return);  // OK closes the window
    EXPECT_FALSE(F.isVisible());
}

TEST_F(Keyboard, NewsFromTheKeyboard) {
    TNewsForm F;
    ShowActive(F);
    // "Get News" has the focus, unmarked until a key is pressed.
    ASSERT_EQ(Focus(), F.Return_Button);
    EXPECT_FALSE(F.Return_Button->FocusMarked());
    Key(F, Qt::Key_Return);
    EXPECT_EQ(F.RichEdit1->toPlainText(), "Club news");
    // The button went disabled under the focus; the bulletin has it now, and Tab goes round.
    EXPECT_EQ(Focus(), F.RichEdit1);
    Key(F, Qt::Key_Tab);
    EXPECT_EQ(Focus(), F.Return_Button);
    Key(F, Qt::Key_Tab);
    EXPECT_EQ(Focus(), F.RichEdit1);
    EXPECT_EQ(F.RichEdit1->toPlainText(), "Club news");
    EXPECT_TRUE(ErrorTexts().empty());
}

// While the list has rows, one stays selected whatever the mouse and keyboard do.
TEST_F(Keyboard, TheListKeepsItsSelection) {
    TGameCode_Form F;
    F.ConsoleIndex = 1;
    ShowActive(F);
    QTest::mouseClick(F.List_Button, Qt::LeftButton);
    ASSERT_EQ(F.ListBox1->count(), 3);
    QWidget* Rows = F.ListBox1->viewport();
    const QPoint Second = F.ListBox1->RowRect(1).center();
    const QPoint Below(200, Rows->height() - 3);
    QTest::mouseClick(Rows, Qt::LeftButton, {}, Second);
    ASSERT_EQ(F.ListBox1->ItemIndex(), 1);

    QTest::mouseClick(Rows, Qt::LeftButton, {}, Below);
    EXPECT_EQ(F.ListBox1->ItemIndex(), 1) << "click below the rows";
    QTest::mouseClick(Rows, Qt::LeftButton, Qt::ControlModifier, Second);
    EXPECT_EQ(F.ListBox1->ItemIndex(), 1) << "Ctrl+click on the selected row";
    QTest::mouseClick(Rows, Qt::LeftButton, Qt::ControlModifier, Below);
    EXPECT_EQ(F.ListBox1->ItemIndex(), 1) << "Ctrl+click below the rows";
    F.ListBox1->setFocus();
    QTest::keyClick(F.ListBox1, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(F.ListBox1->ItemIndex(), 1) << "Ctrl+Space";
    QTest::mouseClick(Rows, Qt::LeftButton, {}, F.ListBox1->RowRect(0).center());
    EXPECT_EQ(F.ListBox1->ItemIndex(), 0) << "another row";

    // So View always has a game to show.
    QTest::mouseClick(Rows, Qt::LeftButton, {}, Below);
    QTest::mouseClick(F.View_Button, Qt::LeftButton);
    EXPECT_EQ(F.Memo1->toPlainText(), " Racer codes ");
}

// Screen readers hear each gradient button as a button named by its caption.
TEST_F(Keyboard, ScreenReadersHearTheCodeBrowsersButtons) {
    TGameCode_Form F;
    F.ConsoleIndex = 1;
    ShowActive(F);
    for (TGradButton* B : {F.List_Button, F.View_Button}) {
        QAccessibleInterface* A = QAccessible::queryAccessibleInterface(B);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->role(), QAccessible::Button);
        EXPECT_EQ(A->text(QAccessible::Name).toStdString(), B->Caption());
        EXPECT_EQ(A->state().disabled, !B->isEnabled()) << B->Caption();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(F.List_Button)->text(QAccessible::Name),
              "Get List of N64 Games");
}

// The main window with keys alone: Tab and Shift+Tab in reading order, the arrows across the two
// rows, the focus mark only where the keyboard put the focus, and each button's key press opens
// its window.
TEST_F(Keyboard, MainWindowWithoutAMouse) {
    TMain_Form& M = *Main;
    ShowActive(M);
    const std::vector<TImageButton*> Order = {M.N64_Button,  M.Sat_Button, M.NewAndInfo_Button,
                                              M.Help_Button, M.PSX_Button, M.GameBoy_Btn,
                                              M.About_Button};
    const auto Marked = [&] {
        int N = 0;
        for (TImageButton* B : Order) N += B->FocusMarked();
        return N;
    };
    EXPECT_EQ(Focus(), &M);  // the window's first look carries no mark
    EXPECT_EQ(Marked(), 0);

    for (TImageButton* B : Order) {
        Key(M, Qt::Key_Tab);
        ASSERT_EQ(Focus(), B) << B->accessibleName().toStdString();
        EXPECT_TRUE(B->FocusMarked());
        EXPECT_EQ(Marked(), 1);
    }
    Key(M, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), M.GameBoy_Btn);

    const struct {
        Qt::Key Arrow;
        TImageButton* To;
    } Walk[] = {{Qt::Key_Up, M.Sat_Button},       {Qt::Key_Left, M.N64_Button},
                {Qt::Key_Left, M.N64_Button},     {Qt::Key_Down, M.PSX_Button},
                {Qt::Key_Right, M.GameBoy_Btn},   {Qt::Key_Right, M.About_Button},
                {Qt::Key_Up, M.NewAndInfo_Button}, {Qt::Key_Right, M.Help_Button},
                {Qt::Key_Down, M.About_Button},   {Qt::Key_Down, M.About_Button}};
    for (const auto& Step : Walk) {
        Key(M, Step.Arrow);
        EXPECT_EQ(Focus(), Step.To) << Step.To->accessibleName().toStdString();
    }

    QWidget* (*Browser)() = []() -> QWidget* { return GameCode_Form; };
    const struct {
        TImageButton* Button;
        Qt::Key Press;
        int Console;  // -1: not the code browser
        QWidget* (*Opens)();
    } Opening[] = {
        {M.N64_Button, Qt::Key_Return, 1, Browser},
        {M.Sat_Button, Qt::Key_Space, 3, Browser},
        {M.PSX_Button, Qt::Key_Enter, 2, Browser},
        {M.GameBoy_Btn, Qt::Key_Space, 0, Browser},
        {M.NewAndInfo_Button, Qt::Key_Return, -1, []() -> QWidget* { return NewsForm; }},
        {M.About_Button, Qt::Key_Space, -1, []() -> QWidget* { return About_Form; }},
    };
    for (const auto& O : Opening) {
        const std::string Name = O.Button->accessibleName().toStdString();
        O.Button->setFocus(Qt::TabFocusReason);
        QWidget* Shown = nullptr;
        ASSERT_TRUE(IntoModal([&] { QTest::keyClick(O.Button, O.Press); },
                              [&] {
                                  Shown = QApplication::activeModalWidget();
                                  if (Shown) Shown->close();
                              }))
            << Name;
        ASSERT_NE(O.Opens(), nullptr) << Name;
        EXPECT_EQ(Shown, O.Opens()) << Name;
        if (O.Console >= 0) {
            EXPECT_EQ(GameCode_Form->ConsoleIndex, O.Console) << Name;
        }
    }

    // Help by its button's Enter and by F1 alike.
    QFile Help("kvhelp.txt");
    ASSERT_TRUE(Help.open(QIODevice::WriteOnly));
    Help.close();
    ShowActive(M);
    M.Help_Button->setFocus(Qt::TabFocusReason);
    Key(M, Qt::Key_Return);
    QTest::keyClick(&M, Qt::Key_F1);
    ASSERT_EQ(Desktop.Started.size(), 2u);
    for (const auto& S : Desktop.Started) EXPECT_EQ(S.CmdLine, "notepad.exe kvhelp.txt");

    // A click leaves the focus where it was, and a button the keyboard did not reach stays plain.
    QTest::mouseClick(M.Help_Button, Qt::LeftButton);
    EXPECT_EQ(Focus(), M.Help_Button);
    M.About_Button->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(M.About_Button->FocusMarked());
}

// Screen readers hear every button of every window as a button with a name: the main window's
// picture buttons by their labels, the gradient buttons by their captions.
TEST_F(Keyboard, EveryButtonHasANameAndTheButtonRole) {
    TGameCode_Form Code;
    TNewsForm News;
    TAbout_Form About;
    const QWidget* Windows[] = {Main.get(), &Code, &News, &About};
    for (const QWidget* W : Windows) {
        int Buttons = 0;
        for (QWidget* Child : W->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(Child) && !dynamic_cast<TGradButton*>(Child))
                continue;
            ++Buttons;
            QAccessibleInterface* A = QAccessible::queryAccessibleInterface(Child);
            ASSERT_NE(A, nullptr);
            EXPECT_EQ(A->role(), QAccessible::Button) << Child->metaObject()->className();
            EXPECT_FALSE(A->text(QAccessible::Name).trimmed().isEmpty())
                << W->windowTitle().toStdString();
        }
        EXPECT_GT(Buttons, 0) << W->windowTitle().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Main->PSX_Button)->text(QAccessible::Name),
              "Playstation");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Main->N64_Button)->text(QAccessible::Name),
              "Nintendo 64");
}
