// What the user sees of a download in the code browser: its progress and busy cursor, a cancel,
// a document that cannot be written, and text shown as it was written.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>

#include "ServedFixture.h"
#include "app/documents/DownloadProgress.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ListBox.h"
#include "app/windows/StatusBar.h"
#include "controls/Gradbtn.h"
#include "support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;

class DownloadFeedback : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", "[N64]\r\nRacer=racer.htm\r\n");
            WriteSiteFile(Root, "club/n64/racer.htm", "<p>Racer codes</p>\n");
        });
    }
    void TearDown() override {
        WriteSiteFile(Root->path(), "lists/BulletinN64.ini", "[N64]\r\nRacer=racer.htm\r\n");
        TServedFixture::TearDown();
    }

    void ListsFrom(const TTestServer& Server) {
        SetBaseUrlsForTesting("http://127.0.0.1:" + Server.PortText() + "/lists/",
                              Site->Url("club/"));
    }
    bool DocumentFolderEmpty() const {
        return QDir(QString::fromStdString(Main->Downloads.Documents().Folder()))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }
};

// Records, while it lives, each status text the window shows and the cursor over it, as a user
// watching would see them.
class TWatcher {
public:
    explicit TWatcher(const QStatusBar& Bar) : FBar(Bar) {
        FTimer.callOnTimeout([this] { Look(); });
        FTimer.start(5);
    }
    void Look() {
        const QString Text = StatusText(FBar);
        if (Texts.empty() || Texts.back() != Text.toStdString())
            Texts.push_back(Text.toStdString());
        if (const QCursor* C = QGuiApplication::overrideCursor())
            Busy = Busy || C->shape() == Qt::BusyCursor;
    }
    Lines Texts;
    bool Busy = false;

private:
    const QStatusBar& FBar;
    QTimer FTimer;
};

std::string ListOfSize(size_t Size) {
    std::string List = "[N64] slow\r\n";
    for (int I = 0; List.size() < Size; ++I) List += "Game " + std::to_string(I) + "=g.htm\r\n";
    return List;
}

}  // namespace

TEST(ProgressText, NameThenBytesThenShareInOneUnit) {
    const struct {
        int64_t Received, Length;
        const char* Text;
    } Cases[] = {
        {0, -1, "Downloading a.ini"},
        {0, 4000, "Downloading a.ini: 0 of 4000 bytes (0%)"},
        {2000, 4000, "Downloading a.ini: 2000 of 4000 bytes (50%)"},
        {2000, -1, "Downloading a.ini: 2000 bytes"},
        {9999, 10000, "Downloading a.ini: 9 of 9 KB (99%)"},
        {5 << 20, 20 << 20, "Downloading a.ini: 5 of 20 MB (25%)"},
        {5000, 4000, "Downloading a.ini: 5000 of 4000 bytes (100%)"},  // more than announced
        {0, 0, "Downloading a.ini: 0 of 0 bytes"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ProgressText("a.ini", C.Received, C.Length), C.Text)
            << C.Received << "/" << C.Length;
}

// A slow peer sends half the list, pauses, then the rest: meanwhile the status bar says how far it
// is and the busy cursor shows; afterwards both are gone.
TEST_F(DownloadFeedback, ProgressFromASlowPeerThenNothing) {
    const std::string List = ListOfSize(4000);
    const size_t Half = List.size() / 2;
    const std::string Total = std::to_string(List.size());
    const int Rows = static_cast<int>(std::count(List.begin(), List.end(), '\n')) - 1;
    const struct {
        const char* What;
        std::string Header, Expected;
    } Cases[] = {
        {"length announced", "HTTP/1.0 200 OK\r\nContent-Length: " + Total + "\r\n\r\n",
         "Downloading BulletinN64.ini: " + std::to_string(Half) + " of " + Total + " bytes (" +
             std::to_string(Half * 100 / List.size()) + "%)"},
        {"no length", "HTTP/1.0 200 OK\r\n\r\n",
         "Downloading BulletinN64.ini: " + std::to_string(Half) + " bytes"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer Slow;
        Slow.AddScript({"\r\n\r\n",
                        {C.Header + List.substr(0, Half), List.substr(Half)},
                        TTestServer::CloseAfterReply,
                        400});
        ListsFrom(Slow);
        auto F = Browser();
        {
            TWatcher Watcher(*F->StatusBar1);
            Click(F->List_Button);
            Watcher.Look();
            EXPECT_THAT(Watcher.Texts, testing::Contains(C.Expected));
            EXPECT_EQ(Watcher.Texts.back(), "");
            EXPECT_TRUE(Watcher.Busy);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(F->ListBox1->count(), Rows);
        EXPECT_TRUE(ErrorTexts().empty());
    }
}

// A peer that accepts and never answers: Escape, or the close box, ends the wait at once. No
// error box; Escape keeps the window as it was before the click, the close box hides it; the
// client is ready for the next download.
TEST_F(DownloadFeedback, EscapeAndTheCloseBoxCancelADownloadFromAPeerThatNeverAnswers) {
    for (const bool Escape : {true, false}) {
        SCOPED_TRACE(Escape ? "Escape" : "close box");
        TTestServer Silent;
        Silent.AddScript({"\r\n\r\n", {}, TTestServer::AwaitPeerClose});
        ListsFrom(Silent);
        auto F = Browser();
        QString Waiting;
        TOnRequest Cancel(Silent, [&] {
            Waiting = StatusText(*F->StatusBar1);
            if (Escape)
                QTest::keyClick(F.get(), Qt::Key_Escape);
            else
                F->close();
        });
        Click(F->List_Button);
        EXPECT_EQ(Waiting, "Downloading BulletinN64.ini");
        EXPECT_TRUE(ErrorTexts().empty());
        EXPECT_EQ(F->isVisible(), Escape);
        EXPECT_FALSE(F->List_Button->isHidden());
        EXPECT_TRUE(F->List_Button->isEnabled());
        EXPECT_TRUE(F->ListBox1->isHidden());
        EXPECT_EQ(Main->HttpCli1->State(), httpReady);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(StatusText(*F->StatusBar1).isEmpty());

        // The next download goes through as if nothing had happened.
        SetBaseUrlsForTesting(Site->Url("lists/"), Site->Url("club/"));
        F->show();
        Click(F->List_Button);
        EXPECT_EQ(F->ListBox1->count(), 1);
        EXPECT_TRUE(ErrorTexts().empty());
    }
}

// Escape while a page downloads goes back to the list the user was on.
TEST_F(DownloadFeedback, EscapeDuringAPageDownloadGoesBackToTheList) {
    TTestServer Silent;
    Silent.AddScript({"\r\n\r\n", {}, TTestServer::AwaitPeerClose});
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 1);
    SetBaseUrlsForTesting(Site->Url("lists/"), "http://127.0.0.1:" + Silent.PortText() + "/club/");
    TOnRequest Cancel(Silent, [&] { QTest::keyClick(F.get(), Qt::Key_Escape); });
    Click(F->View_Button);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_TRUE(F->isVisible());
    EXPECT_FALSE(F->ListBox1->isHidden());
    EXPECT_FALSE(F->View_Button->isHidden());
    EXPECT_TRUE(F->View_Button->isEnabled());
    EXPECT_TRUE(F->Return_Button->isHidden());
    EXPECT_EQ(F->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(Main->HttpCli1->State(), httpReady);
}

// A document that cannot be written (here: larger than the process may write) says which one and
// why, in the system's words, and leaves no partial file behind.
TEST_F(DownloadFeedback, ADocumentThatCannotBeWrittenSaysWhichAndWhy) {
    TTestServer Big;
    Big.AddScript({"\r\n\r\n", {"HTTP/1.0 200 OK\r\n\r\n" + ListOfSize(200000)}});
    ListsFrom(Big);
    auto F = Browser();
    {
        const auto Previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
        rlimit Small = Old;
        Small.rlim_cur = 16384;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
        Click(F->List_Button);
        ::setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, Previous);
    }
    EXPECT_EQ(ErrorTexts(), Lines{"Cannot write file BulletinN64.ini: File too large."});
    EXPECT_TRUE(DocumentFolderEmpty());
    EXPECT_EQ(F->ListBox1->count(), 0);
    EXPECT_TRUE(F->List_Button->isEnabled());
}

// List rows and code pages are read as UTF-8 when they are valid UTF-8, else as Windows-1252,
// whose bytes 0x80 to 0x9F are quotes, dashes, the euro and the trade mark.
TEST_F(DownloadFeedback, ListsAndPagesShowTheirTextAsWritten) {
    const struct {
        const char* What;
        std::string Row, Page;
        QString ShownRow, ShownPage;
    } Cases[] = {
        {"Windows-1252", "Caf\xE9 \x93Quest\x94 \x96 \x80 5\x99", "<p>\x84Z\x93 \xE9t\xE9</p>\n",
         QString::fromUtf8("Café “Quest” – € 5™"), QString::fromUtf8(" „Z“ été ")},
        {"UTF-8", "Pok\xC3\xA9mon \xE2\x80\x94 \xE2\x82\xAC",
         "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9 \xE2\x84\xA2</p>\n", QString::fromUtf8("Pokémon — €"),
         QString::fromUtf8(" été ™ ")},
        {"plain ASCII", "Racer", "<p>Racer codes</p>\n", "Racer", " Racer codes "},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        WriteSiteFile(Root->path(), "lists/BulletinN64.ini", "[N64]\r\n" + C.Row + "=text.htm\r\n");
        WriteSiteFile(Root->path(), "club/n64/text.htm", C.Page);
        auto F = Browser();
        Click(F->List_Button);
        ASSERT_EQ(F->ListBox1->count(), 1);
        EXPECT_EQ(F->ListBox1->Text(0), C.ShownRow);
        Click(F->View_Button);
        EXPECT_EQ(F->Memo1->toPlainText(), C.ShownPage);
    }
    EXPECT_TRUE(ErrorTexts().empty());
}
