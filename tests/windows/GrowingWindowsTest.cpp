// The code browser and the news window grow, zoom their text and remember both: at their first
// size and zoom they look exactly as they always have.
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTemporaryDir>

#include "Modal.h"
#include "ServedFixture.h"
#include "app/settings/RunSettings.h"
#include "app/settings/SavedPlace.h"
#include "app/settings/Settings.h"
#include "app/windows/News.h"
#include "app/windows/StatusBar.h"
#include "app/windows/TextZoom.h"
#include "controls/RichEdit.h"

namespace {

class GrowingWindows : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", "[N64]\r\nRacer=racer.htm\r\n");
            WriteSiteFile(Root, "club/n64/racer.htm", "<p>Racer codes</p>\n");
            WriteSiteFile(Root, "lists/bulletinNews.rtf",
                          "{\\rtf1\\ansi\\fs40 Big\\fs16  small\\par}\n");
        });
    }
    void SetUp() override {
        TServedFixture::SetUp();
        Path = Dir.path().toStdString() + "/kelvara/kelvara.conf";
        // The servers stay the served site's when the file is written.
        SetRunSettingsForTesting(Path, {}, "--list-server", "--club-site");
        QApplication::setCursorFlashTime(0);  // a steady caret, for comparing pictures
    }
    void TearDown() override {
        SetRunSettingsForTesting("", {});
        QApplication::setCursorFlashTime(1000);
        TServedFixture::TearDown();
    }
    static QImage Look(QWidget& W) {
        for (int I = 0; I < 5; ++I) ProcessMessages();
        return W.grab().toImage();
    }
    static TSettings Saved(const std::string& File) {
        std::vector<std::string> Problems;
        TSettings S = ReadSettingsFile(File, Problems);
        EXPECT_TRUE(Problems.empty());
        return S;
    }
    // Shows Window modally, as the main window does, and runs Act inside.
    static void Modally(TModalWindow& Window, const std::function<void()>& Act) {
        ASSERT_TRUE(IntoModal([&] { Window.ShowModal(); },
                              [&] {
                                  Act();
                                  Window.close();
                              }));
    }

    QTemporaryDir Dir;
    std::string Path;
};

}  // namespace

// Larger, the page takes the room and the buttons keep to their edges; back at the first size,
// every pixel is as before.
TEST_F(GrowingWindows, TheCodeBrowserGrowsAndLooksAsBeforeAtItsFirstSize) {
    const auto F = Browser();
    Click(F->List_Button);
    Click(F->View_Button);
    ASSERT_EQ(F->Memo1->toPlainText(), " Racer codes ");
    const QSize Seed = F->size();
    EXPECT_EQ(F->minimumSize(), Seed);
    EXPECT_TRUE(F->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QImage Before = Look(*F);
    const QRect Memo = F->Memo1->geometry(), Return = F->Return_Button->geometry();
    const QRect View = F->View_Button->geometry(), List = F->List_Button->geometry();

    F->resize(Seed + QSize(300, 200));
    // The title in the top left corner, above the page, keeps its size and place.
    const QRect Title(0, 0, Seed.width() / 2, Memo.top());
    EXPECT_EQ(Look(*F).copy(Title), Before.copy(Title));
    EXPECT_EQ(F->Memo1->geometry(), Memo.adjusted(0, 0, 300, 200));
    EXPECT_EQ(F->ListBox1->geometry().size(), F->Memo1->size() + QSize(0, 1));
    EXPECT_EQ(F->Return_Button->geometry(), Return.adjusted(0, 200, 300, 200));
    EXPECT_EQ(F->View_Button->geometry(), View.translated(300, 200));
    EXPECT_EQ(F->List_Button->geometry(), List.translated(0, 200));
    EXPECT_EQ(F->StatusBar1->geometry(),
              QRect(0, F->height() - StatusBarHeight, F->width(), StatusBarHeight));
    EXPECT_EQ(F->N64_Image->geometry(), QRect(0, 0, F->width(), F->height() - StatusBarHeight));

    F->resize(Seed - QSize(100, 100));  // no smaller than at first
    EXPECT_EQ(F->size(), Seed);
    EXPECT_EQ(Look(*F), Before);
}

TEST_F(GrowingWindows, TheNewsWindowGrowsAndLooksAsBeforeAtItsFirstSize) {
    TNewsForm F;
    F.show();
    Click(F.Return_Button);
    ASSERT_EQ(F.RichEdit1->toPlainText(), "Big small");
    const QSize Seed = F.size();
    const QImage Before = Look(F);
    const QRect Bulletin = F.RichEdit1->geometry(), Button = F.Return_Button->geometry();
    F.resize(Seed + QSize(120, 80));
    // "NEWS & INFO" keeps its size, in the middle of the top; the club's name under the button
    // keeps its size along the bottom.
    // Both titles whole, their first and last letters with them, moved alike.
    const QImage Grown = Look(F);
    const QRect Title(94, 0, 288, 56), Caption(94, Seed.height() - 16, 288, 16);
    int Moved = -1;
    for (int Right = 0; Right <= 120 && Moved < 0; ++Right)
        if (Grown.copy(Caption.translated(Right, 80)) == Before.copy(Caption)) Moved = Right;
    ASSERT_GT(Moved, 0) << "the club's name is not found whole";
    EXPECT_EQ(Grown.copy(Title.translated(Moved, 0)), Before.copy(Title));
    EXPECT_EQ(F.RichEdit1->geometry(), Bulletin.adjusted(0, 0, 120, 80));
    EXPECT_EQ(F.Return_Button->geometry(), Button.adjusted(0, 80, 120, 80));
    EXPECT_EQ(F.Image1->geometry(), F.rect());
    F.resize(Seed);
    EXPECT_EQ(Look(F), Before);
}

// Ctrl+Plus, Ctrl+= and Ctrl+Minus step within the bounds, Ctrl+0 gives the first look back, and
// the zoom is kept in the settings file for the next showing and run.
TEST_F(GrowingWindows, ThePageZoomsByKeysAndTheZoomIsKept) {
    const auto F = Browser();
    Click(F->List_Button);
    Click(F->View_Button);
    F->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(F.get()));
    F->Memo1->setFocus();
    const QImage Seed = Look(*F);
    const int SeedPixels = F->Memo1->font().pixelSize();
    ASSERT_GT(SeedPixels, 0);

    const struct {
        Qt::Key Key;
        int Steps;
    } Presses[] = {{Qt::Key_Plus, 1}, {Qt::Key_Equal, 2}, {Qt::Key_Minus, 1}, {Qt::Key_0, 0},
                   {Qt::Key_Minus, -1}};
    for (const auto& P : Presses) {
        QTest::keyClick(F->Memo1, P.Key, Qt::ControlModifier);
        EXPECT_EQ(F->Zoom->Steps(), P.Steps) << P.Key;
        EXPECT_EQ(Saved(Path).Zoom, P.Steps ? std::to_string(P.Steps) : "") << P.Key;
    }
    EXPECT_LT(F->Memo1->font().pixelSize(), SeedPixels);
    for (int I = 0; I < 20; ++I) QTest::keyClick(F->Memo1, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(F->Zoom->Steps(), MaxZoom);
    EXPECT_EQ(F->Memo1->font().pixelSize(), SeedPixels * 2);
    for (int I = 0; I < 20; ++I) QTest::keyClick(F->Memo1, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(F->Zoom->Steps(), MinZoom);
    EXPECT_EQ(Saved(Path).Zoom, std::to_string(MinZoom));

    // The news window shows the run's zoom, its own sizes scaled too.
    TNewsForm News;
    News.show();
    Click(News.Return_Button);
    EXPECT_EQ(News.Zoom->Steps(), MinZoom);
    const QTextCharFormat Big = News.RichEdit1->document()->begin().begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(Big.fontPointSize(), 10.0);
    News.Zoom->Set(0);
    EXPECT_DOUBLE_EQ(
        News.RichEdit1->document()->begin().begin().fragment().charFormat().fontPointSize(), 20.0);

    // Back at 0 the page looks as at first.
    News.hide();
    F->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(F.get()));
    F->Memo1->setFocus();
    QTest::keyClick(F->Memo1, Qt::Key_0, Qt::ControlModifier);
    const QImage After = Look(*F);
    EXPECT_EQ(After, Seed);
    EXPECT_EQ(Saved(Path).Zoom, "");
}

// A size and place are remembered when the window closes and taken at its next showing; a damaged
// one, or one off every screen, is not used.
TEST_F(GrowingWindows, PlaceAndSizeAreRememberedBetweenShowings) {
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto F = std::make_unique<TGameCode_Form>();
    F->ConsoleIndex = 1;
    const QSize Seed = F->minimumSize();
    const QPoint At = Screen.topLeft() + QPoint(10, 20);
    Modally(*F, [&] {
        F->resize(Seed + QSize(50, 40));
        F->move(At);
    });
    const std::optional<TSavedPlace> Kept = ParsePlace(Saved(Path).CodeBrowserPlace);
    ASSERT_TRUE(Kept) << Saved(Path).CodeBrowserPlace;
    EXPECT_EQ(Kept->Frame.size(), Seed + QSize(50, 40));
    EXPECT_FALSE(Kept->Maximised);

    // The next run's window.
    F = std::make_unique<TGameCode_Form>();
    F->ConsoleIndex = 1;
    QSize Shown;
    QPoint ShownAt;
    Modally(*F, [&] {
        Shown = F->size();
        ShownAt = F->pos();
    });
    EXPECT_EQ(Shown, Seed + QSize(50, 40));
    EXPECT_EQ(ShownAt, Kept->Frame.topLeft());

    const std::string Unusable[] = {"nonsense", "50000,50000,800,600", "1,2,0,600"};
    for (const std::string& Place : Unusable) {
        TSettings S;
        S.CodeBrowserPlace = Place;
        SetRunSettingsForTesting("", S, "--list-server", "--club-site");
        Modally(*F, [&] { Shown = F->size(); });
        EXPECT_EQ(Shown, Seed) << Place;
    }
}

TEST(SavedPlace, TextsAndTheirLimits) {
    EXPECT_EQ(ParsePlace("-10,20,800,600,maximised"),
              (TSavedPlace{QRect(-10, 20, 800, 600), true}));
    EXPECT_EQ(PlaceText({QRect(-10, 20, 800, 600), true}), "-10,20,800,600,maximised");
    EXPECT_EQ(PlaceText({QRect(1, 2, 3, 4), false}), "1,2,3,4");
    for (const char* Bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,4,max", "1, 2,3,4", "1,2,0,4",
                            "1,2,3,-4", "1,2,3,100001", "99999999999,2,3,4", "1,2,3,4,"})
        EXPECT_FALSE(ParsePlace(Bad)) << Bad;
    EXPECT_EQ(ParseZoom("-5"), -5);
    EXPECT_EQ(ParseZoom("10"), 10);
    for (const char* Bad : {"", "11", "-6", "+1", "1.5", "2x"}) EXPECT_FALSE(ParseZoom(Bad)) << Bad;
}

// The windows' section is read and written beside the general one; its damaged lines are named
// and their keys ignored.
TEST(SettingsText, TheWindowsSection) {
    TSettings S;
    S.CodeBrowserPlace = "1,2,800,600";
    S.Zoom = "3";
    const std::string Text = SettingsText(S);
    EXPECT_EQ(Text, "[General]\nListServer=\nClubSite=\nProxy=system\n[Windows]\n"
                    "CodeBrowser=1,2,800,600\nNews=\nZoom=3\n");
    std::vector<std::string> Problems;
    EXPECT_EQ(ReadSettingsText(Text, "f.conf", Problems), S);
    EXPECT_TRUE(Problems.empty());

    const TSettings Read = ReadSettingsText(
        "[Windows]\nCodeBrowser=1,2\nZoom=99\nNews=5,6,700,500,maximised\nProxy=none\n",
        "f.conf", Problems);
    EXPECT_EQ(Read.CodeBrowserPlace, "");
    EXPECT_EQ(Read.Zoom, "");
    EXPECT_EQ(Read.NewsPlace, "5,6,700,500,maximised");
    EXPECT_EQ(Read.Proxy, "system");
    EXPECT_EQ(Problems,
              (std::vector<std::string>{
                  "f.conf:2: CodeBrowser: \"1,2\" is no window place "
                  "(LEFT,TOP,WIDTH,HEIGHT[,maximised]); the built-in value is used",
                  "f.conf:3: Zoom: \"99\" is no zoom (a whole number from -5 to 10); the "
                  "built-in value is used",
                  "f.conf:5: unknown key \"Proxy\" (the keys are CodeBrowser, News and Zoom)"}));
}
