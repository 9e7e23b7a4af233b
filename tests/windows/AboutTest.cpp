/*
 * Tests the About window: its fixed size and flags, where its credit labels sit and which fonts
 * they use, and the web button that hands the club page to the desktop. It also checks that the
 * main window's About button makes the form once and reuses it. The fixture points the base URLs
 * at a local port, and TRecordingDesktop records every command start and message box, so tests
 * read what the form asked for instead of anything opening.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "Modal.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/About.h"
#include "app/windows/Application.h"
#include "app/windows/ImageButton.h"
#include "app/windows/MainForm.h"
#include "controls/Gradbtn.h"
#include "support/RecordingDesktop.h"

namespace {
// Each test gets its own recording desktop and main form; the base URLs are set before the test
// body and cleared after it.
struct AboutFixture : testing::Test {
    void SetUp() override {
        // The club URL set here is the one the web button tests expect to see on the recorded
        // command line.
        SetBaseUrlsForTesting("http://127.0.0.1:9/lists/", "http://127.0.0.1:9/club/");
    }
    void TearDown() override {
        // Removes the windows the test made the application create, then clears the base URLs so
        // later suites do not inherit this one's.
        DestroyApplicationWindows();
        SetBaseUrlsForTesting("", "");
    }
    // Declared before Main, so it is constructed before the main form and destroyed after it.
    TRecordingDesktop Desktop;
    TMain_Form Main;
};
}  // namespace

TEST_F(AboutFixture, LayoutAndCredits) {
    TAbout_Form Form;
    EXPECT_EQ(Form.windowTitle(), "About");
    EXPECT_EQ(Form.size(), QSize(239, 257));
    EXPECT_FALSE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Form.Image1->geometry(), QRect(0, 0, 239, 257));
    // The pixmap is 277 by 216, which is not the label's 239 by 257, so this checks the picture
    // itself and not the label.
    EXPECT_EQ(Form.Image1->pixmap().size(), QSize(277, 216));

    const struct {
        QLabel* Label;
        QRect Place;
    } Credits[] = {{Form.Label1, {6, 70, 178, 15}},
                   {Form.Label2, {5, 86, 222, 15}},
                   {Form.Label8, {6, 102, 229, 15}},
                   {Form.Label3, {6, 119, 140, 15}}};
    for (const auto& C : Credits) {
        EXPECT_EQ(C.Label->geometry().topLeft(), C.Place.topLeft());
        // The designed width is only a lower bound: a label may grow to fit its text, but the
        // check below keeps it within the 239-pixel window from its left edge.
        EXPECT_GE(C.Label->width(), C.Place.width());
        EXPECT_EQ(C.Label->height(), C.Place.height());
        EXPECT_FALSE(C.Label->text().isEmpty());
        EXPECT_EQ(C.Label->font().pixelSize(), 12);
        EXPECT_TRUE(C.Label->font().bold());
        EXPECT_LE(C.Label->width(), 239 - C.Place.left());  // inside the window
    }
    EXPECT_EQ(Form.Label6->text(), "Visit the Kelvara Page!");
    EXPECT_EQ(Form.Label6->geometry().topLeft(), QPoint(42, 157));
    EXPECT_EQ(Form.Label6->font().pixelSize(), 16);
    // Labels take the width of their text, so each reads whole.
    for (QLabel* L : {Form.Label1, Form.Label2, Form.Label8, Form.Label3, Form.Label6})
        EXPECT_LE(QFontMetrics(L->font()).horizontalAdvance(L->text()), L->width())
            << L->text().toStdString();

    EXPECT_EQ(Form.Web_Button->geometry(), QRect(6, 180, 228, 25));
    EXPECT_EQ(Form.Web_Button->Caption(), "Kelvara Page");
    EXPECT_EQ(Form.Web_Button->font().pixelSize(), 12);
    EXPECT_TRUE(Form.Web_Button->font().bold());
    EXPECT_EQ(Form.Ok_Button->geometry(), QRect(96, 214, 50, 25));
    EXPECT_EQ(Form.Ok_Button->Caption(), "OK");
    EXPECT_EQ(Form.Ok_Button->font().pixelSize(), 15);
}

TEST_F(AboutFixture, WebButtonStartsTheClubPageOncePerClickAndShowsNothing) {
    TAbout_Form Form;
    Form.show();
    QTest::mouseClick(Form.Web_Button, Qt::LeftButton);
    QTest::mouseClick(Form.Web_Button, Qt::LeftButton);
    // Two clicks must record two starts, each the word Start followed by the club URL, asked to
    // run minimized.
    ASSERT_EQ(Desktop.Started.size(), 2u);
    for (const auto& S : Desktop.Started) {
        EXPECT_EQ(S.CmdLine, "Start http://127.0.0.1:9/club/");
        EXPECT_EQ(S.CmdShow, SW_MINIMIZE);
    }
    // A successful start raises no message box and leaves the About form open.
    EXPECT_TRUE(Desktop.Boxes.empty());
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(AboutFixture, WebButtonWithoutTheDesktopsOpenerSaysSoInAPlainBox) {
    TAbout_Form Form;
    Form.show();
    // With the recorded WinExec handing back 2, the start counts as failed, so the form must say
    // so in a single box.
    Desktop.WinExecResult = 2;
    QTest::mouseClick(Form.Web_Button, Qt::LeftButton);
    ASSERT_EQ(Desktop.Started.size(), 1u);
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Text,
              "Could not open http://127.0.0.1:9/club/: the desktop's opener (xdg-open) is missing "
              "or could not start");
    // The box is a plain MB_OK one, and the About form stays up behind it.
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK);
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(AboutFixture, MadeOnFirstClickReusedLaterAndClosedByOk) {
    EXPECT_EQ(About_Form, nullptr);
    TAbout_Form* First = nullptr;
    // The lambda runs while the form this click opened is up as the active modal widget; the OK
    // click inside it ends that modal showing.
    ASSERT_TRUE(ClickIntoModal(Main.About_Button, [&] {
        First = About_Form;
        ASSERT_NE(First, nullptr);
        EXPECT_TRUE(First->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), First);
        QTest::mouseClick(First->Ok_Button, Qt::LeftButton);
    }));
    ASSERT_NE(First, nullptr);
    EXPECT_FALSE(First->isVisible());
    // A second click must hand back the very same object with the same texts. It is closed through
    // close() rather than OK and must be hidden afterwards too.
    ASSERT_TRUE(ClickIntoModal(Main.About_Button, [&] {
        EXPECT_EQ(About_Form, First);
        EXPECT_EQ(About_Form->Label1->text(), First->Label1->text());
        About_Form->close();
    }));
    EXPECT_EQ(About_Form, First);
    EXPECT_FALSE(First->isVisible());
}
