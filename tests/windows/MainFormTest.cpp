#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/windows/Application.h"
#include "app/windows/ImageButton.h"
#include "app/windows/MainForm.h"
#include "support/RecordingDesktop.h"

namespace {
struct MainFormFixture : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(WorkDir.isValid());
        PreviousDir = QDir::currentPath();
        QDir::setCurrent(WorkDir.path());
        Form = new TMain_Form;
    }
    void TearDown() override {
        DestroyApplicationWindows();
        delete Form;
        QDir::setCurrent(PreviousDir);
    }
    TRecordingDesktop Desktop;
    QTemporaryDir WorkDir;
    QString PreviousDir;
    TMain_Form* Form = nullptr;
};
}  // namespace

TEST_F(MainFormFixture, WindowIsAFixedPictureWithTitleAndNoMaximiseBox) {
    EXPECT_EQ(Main_Form, Form);
    EXPECT_EQ(Form->size(), QSize(480, 319));
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    EXPECT_EQ(Form->windowTitle(), "Kelvara Browser V3.02");
    const Qt::WindowFlags Flags = Form->windowFlags();
    EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Form->font().pixelSize(), 11);

    EXPECT_EQ(Form->Image1->geometry(), QRect(0, 0, 480, 300));
    EXPECT_TRUE(Form->Image1->hasScaledContents());
    EXPECT_EQ(Form->Image1->pixmap().size(), QSize(500, 300));

    EXPECT_EQ(Form->StatusBar1->geometry(), QRect(0, 300, 480, 19));
    EXPECT_FALSE(Form->StatusBar1->isSizeGripEnabled());
    EXPECT_TRUE(Form->StatusBar1->currentMessage().isEmpty());
}

TEST_F(MainFormFixture, SevenImageButtonsAtTheirPlaces) {
    const struct {
        TImageButton* Button;
        int Left, Top;
        const char* Label;
    } Buttons[] = {
        {Form->N64_Button, 36, 200, "Nintendo 64"},
        {Form->Sat_Button, 140, 200, "Sega Saturn"},
        {Form->NewAndInfo_Button, 244, 200, "News and Info"},
        {Form->Help_Button, 348, 200, "Help"},
        {Form->PSX_Button, 36, 240, "Playstation"},
        {Form->GameBoy_Btn, 140, 240, "GameBoy"},
        {Form->About_Button, 244, 242, "About"},
    };
    for (const auto& B : Buttons) {
        EXPECT_EQ(B.Button->geometry(), QRect(B.Left, B.Top, 95, 35)) << B.Label;
        EXPECT_TRUE(B.Button->isEnabled()) << B.Label;
        EXPECT_TRUE(B.Button->text().isEmpty()) << B.Label;
        EXPECT_EQ(B.Button->accessibleName(), B.Label);
        EXPECT_EQ(B.Button->sizeHint(), QSize(96, 36)) << B.Label;  // its picture
    }
}

TEST_F(MainFormFixture, ButtonsShowTheirPicturesOverTheBackground) {
    Form->show();
    const QImage Shot = Form->grab().toImage();
    const QImage Alone = Form->Image1->grab().toImage();
    // Inside a button the window shows the button's picture, not the background behind it.
    const QPoint Inside = Form->Help_Button->geometry().center();
    EXPECT_NE(Shot.pixel(Inside), Alone.pixel(Inside));
    // Between the buttons the background shows through.
    const QPoint Between(10, 150);
    EXPECT_EQ(Shot.pixel(Between), Alone.pixel(Between));
}

TEST_F(MainFormFixture, HelpOpensTheHelpTextInTheEditor) {
    QFile Help("kvhelp.txt");
    ASSERT_TRUE(Help.open(QIODevice::WriteOnly));
    Help.close();
    QTest::mouseClick(Form->Help_Button, Qt::LeftButton);
    ASSERT_EQ(Desktop.Started.size(), 1u);
    EXPECT_EQ(Desktop.Started[0].CmdLine, "notepad.exe kvhelp.txt");
    EXPECT_EQ(Desktop.Started[0].CmdShow, SW_SHOWNORMAL);
    EXPECT_TRUE(Desktop.Boxes.empty());
}

TEST_F(MainFormFixture, HelpWithoutTheFileSaysSoInAPlainBox) {
    QDir().mkdir("kvhelp.txt");  // a folder of that name is no help file
    QTest::mouseClick(Form->Help_Button, Qt::LeftButton);
    EXPECT_TRUE(Desktop.Started.empty());
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Text, "Could not find KVHelp.txt");
    EXPECT_EQ(Desktop.Boxes[0].Caption, "Kelvara Browser");
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK);
}

// A fresh machine without the desktop's opener used to make Help do nothing at all.
TEST_F(MainFormFixture, HelpWithoutTheDesktopsOpenerSaysSoInAPlainBox) {
    QFile Help("kvhelp.txt");
    ASSERT_TRUE(Help.open(QIODevice::WriteOnly));
    Help.close();
    Desktop.WinExecResult = 2;
    QTest::mouseClick(Form->Help_Button, Qt::LeftButton);
    ASSERT_EQ(Desktop.Started.size(), 1u);
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Text,
              "Could not open kvhelp.txt: the desktop's opener (xdg-open) is missing or could not "
              "start");
    EXPECT_EQ(Desktop.Boxes[0].Caption, "Kelvara Browser");
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK);
}
