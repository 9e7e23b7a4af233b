#include <QLabel>
#include <QTest>

#include "Modal.h"
#include "ServedFixture.h"
#include "app/windows/ImageButton.h"
#include "app/windows/News.h"
#include "controls/Gradbtn.h"
#include "controls/RichEdit.h"

namespace {
const char* const Bulletin =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
    "{\\b Club news}\\par\n"
    "The code desk opens on Fridays.\\par\n"
    "}\n";
const char* const FirstText = "Club news\nThe code desk opens on Fridays.";
const char* const SecondBulletin = "{\\rtf1\\ansi {\\i Second issue}\\par}\n";

class News : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) { Serve(Root, Bulletin); });
    }
    void TearDown() override {
        Serve(Root->path(), Bulletin);
        TServedFixture::TearDown();
    }
    static void Serve(const QString& SiteRoot, const std::string& Document) {
        WriteSiteFile(SiteRoot, "lists/bulletinNews.rtf", Document);
    }
    static void GetNews(TNewsForm& F) { QTest::mouseClick(F.Return_Button, Qt::LeftButton); }
    static std::string Shown(const TNewsForm& F) {
        return F.RichEdit1->toPlainText().toStdString();
    }
};
}  // namespace

TEST_F(News, LayoutAsDesigned) {
    TNewsForm F;
    EXPECT_EQ(F.windowTitle(), "News and Information Browser");
    EXPECT_EQ(F.size(), QSize(478, 266));
    EXPECT_TRUE(F.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(F.Image1->geometry(), QRect(0, 0, 478, 266));
    EXPECT_EQ(F.Image1->pixmap().size(), QSize(500, 300));
    EXPECT_EQ(F.Return_Button->geometry(), QRect(31, 224, 418, 25));
    EXPECT_EQ(F.Return_Button->Caption(), "Get News");
    EXPECT_EQ(F.Return_Button->font().pixelSize(), 15);
    EXPECT_TRUE(F.Return_Button->font().bold());
    EXPECT_TRUE(F.Return_Button->isEnabled());
    EXPECT_EQ(F.RichEdit1->geometry(), QRect(16, 56, 449, 162));
    EXPECT_TRUE(F.RichEdit1->isHidden());
    EXPECT_FALSE(F.RichEdit1->isReadOnly());
    EXPECT_EQ(F.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(F.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(News, GetNewsShowsTheBulletinAndAgainReplacesIt) {
    TNewsForm F;
    F.show();
    bool EnabledDuringDownload = true;
    DuringNextDownload([&] { EnabledDuringDownload = F.Return_Button->isEnabled(); });
    GetNews(F);
    EXPECT_FALSE(EnabledDuringDownload);
    EXPECT_TRUE(F.Return_Button->isEnabled());
    EXPECT_FALSE(F.RichEdit1->isHidden());
    EXPECT_EQ(Shown(F), FirstText);

    GetNews(F);  // the same bulletin once, not twice
    EXPECT_EQ(Shown(F), FirstText);

    Serve(Root->path(), SecondBulletin);
    GetNews(F);
    EXPECT_EQ(Shown(F), "Second issue");

    Serve(Root->path(), "Plain words, no mark-up.\r\nSecond line.");
    GetNews(F);
    EXPECT_EQ(Shown(F), "Plain words, no mark-up.\nSecond line.");
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(News, AFailedDownloadKeepsWhatWasShown) {
    TNewsForm F;
    F.show();
    QFile::remove(Root->path() + "/lists/bulletinNews.rtf");
    GetNews(F);
    const std::string NotThere =
        "Could not get the news bulletin from 127.0.0.1: the bulletin is not on the server\n"
        "File not found.";
    EXPECT_EQ(ErrorTexts(), (std::vector<std::string>{NotThere}));
    EXPECT_FALSE(F.RichEdit1->isHidden());
    EXPECT_EQ(Shown(F), "");
    EXPECT_TRUE(F.Return_Button->isEnabled());

    Serve(Root->path(), Bulletin);
    GetNews(F);
    Serve(Root->path(), "");  // no document arrives
    GetNews(F);
    EXPECT_EQ(ErrorTexts(),
              (std::vector<std::string>{NotThere, "Cannot open file bulletinNews.rtf."}));
    EXPECT_EQ(Shown(F), FirstText);
}

TEST_F(News, ReopeningShowsTheSameWindowWithItsBulletinAndDownloadsNothing) {
    TNewsForm* First = nullptr;
    ASSERT_TRUE(ClickIntoModal(Main->NewAndInfo_Button, [&] {
        First = NewsForm;
        ASSERT_NE(First, nullptr);
        GetNews(*First);
        First->close();
    }));
    Serve(Root->path(), SecondBulletin);
    ASSERT_TRUE(ClickIntoModal(Main->NewAndInfo_Button, [&] {
        EXPECT_EQ(NewsForm, First);
        EXPECT_FALSE(NewsForm->RichEdit1->isHidden());
        EXPECT_EQ(Shown(*NewsForm), FirstText);
        NewsForm->close();
    }));
    EXPECT_FALSE(First->isVisible());
}

// The close box used to wait for the bulletin; it now cancels the download, quietly, and Get
// News works again at the next showing.
TEST_F(News, ClosingDuringTheDownloadCancelsItAndHidesTheWindow) {
    bool VisibleRightAfterClose = false;
    ASSERT_TRUE(ClickIntoModal(Main->NewAndInfo_Button, [&] {
        DuringNextDownload([&] {
            NewsForm->close();
            VisibleRightAfterClose = NewsForm->isVisible();
        });
        GetNews(*NewsForm);
        EXPECT_FALSE(NewsForm->isVisible());
        EXPECT_TRUE(Shown(*NewsForm).empty());
    }));
    EXPECT_TRUE(VisibleRightAfterClose);
    EXPECT_EQ(Main->HttpCli1->State(), httpReady);
    ASSERT_TRUE(ClickIntoModal(Main->NewAndInfo_Button, [&] {
        EXPECT_TRUE(NewsForm->Return_Button->isEnabled());
        GetNews(*NewsForm);
        EXPECT_EQ(Shown(*NewsForm), FirstText);
        NewsForm->close();
    }));
    EXPECT_TRUE(ErrorTexts().empty());
}
