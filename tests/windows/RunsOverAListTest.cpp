// Runs over a list's pages (Save All Pages, Export All Codes, the search's Fetch Them) against a
// server where a few pages answer as no sound server would, and against a server stopped once the
// copies were made: one page's failure is that page's alone, and a server that cannot be reached
// leaves the copies to read.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <iterator>
#include <map>

#include "HostileSite.h"
#include "ServedFixture.h"
#include "app/documents/FetchedPage.h"
#include "app/windows/SearchWindow.h"
#include "app/windows/StatusBar.h"
#include "codes/CheatFormats.h"
#include "codes/PageCodes.h"

namespace {
using testing::HasSubstr;
using testing::StartsWith;

std::string ReadFile(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : std::string();
}

const std::string CodePage = ReadFile(KV_SOURCE_DIR "/sample-site/club/n64/canyonmeadowtrials.htm");
constexpr int Games = 10;

std::string GameName(int I) {
    return "Game " + std::to_string(I);
}
std::string PagePath(int I) {
    return "/club/n64/game" + std::to_string(I) + ".htm";
}

// The hostile pages among the good ones, each with what the run names it by.
const struct {
    int Game;
    THostileSite::TAnswer Answer;
    const char* Reason;
} Hostile[] = {
    {1, THostileSite::Reset, "Connection reset before the end of the response header"},
    {4, THostileSite::Garbage, "Invalid HTTP response"},
    {6, THostileSite::EndlessInterim, "HTTP header too long"},
    {8, THostileSite::UnknownVersion, "Invalid HTTP response"},
};

class RunsOverAList : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            std::string List = "[N64] runs\r\n";
            for (int I = 0; I < Games; ++I) {
                List += GameName(I) + "=game" + std::to_string(I) + ".htm\r\n";
                WriteSiteFile(Root, QString::fromStdString(PagePath(I).substr(1)), CodePage);
            }
            WriteSiteFile(Root, "lists/BulletinN64.ini", List);
        });
    }

    // A server of the suite's folder, the Hostile pages among them when asked, and a code
    // browser showing its list.
    std::unique_ptr<TGameCode_Form> ServedBrowser(bool WithHostile) {
        std::map<std::string, THostileSite::TAnswer> Paths;
        if (WithHostile)
            for (const auto& H : Hostile) Paths[PagePath(H.Game)] = H.Answer;
        Server = std::make_unique<THostileSite>(Root->path(), Paths);
        EXPECT_TRUE(Server->Running());
        SetBaseUrlsForTesting(Server->Url("lists/"), Server->Url("club/"));
        auto F = Browser();
        Click(F->List_Button);
        EXPECT_EQ(F->ListBox1->count(), Games);
        return F;
    }
    // Export All Codes of the list F shows, as text, into Out; the status bar's last words.
    std::string ExportAll(TGameCode_Form& F) {
        F.OnAskExportTarget = [this](QString& Chosen, TCheatFormat& Format) {
            Chosen = Out.path();
            Format = TCheatFormat::Text;
            return true;
        };
        F.ExportAll_Action->trigger();
        return StatusText(*F.StatusBar1).toStdString();
    }
    int FilesWritten() const { return int(QDir(Out.path()).entryList(QDir::Files).size()); }
    std::string ExpectedFile() const {
        return CheatFile(ReadPageCodes(CodePage, TCodeGrammar::Nintendo64), TCheatFormat::Text);
    }
    std::string PageUrl(int I) const { return Server->Url(PagePath(I).substr(1)); }

    std::unique_ptr<THostileSite> Server;
    QTemporaryDir Out;
};

// Each hostile page fails alone, named with its reason; every other page is asked for and
// exported, by Export All as by Save All.
TEST_F(RunsOverAList, AHostilePageFailsAloneAndEveryOtherIsRead) {
    const auto F = ServedBrowser(true);
    const std::string Exported = ExportAll(*F);
    constexpr int Bad = int(std::size(Hostile));
    EXPECT_THAT(Exported, StartsWith("Exported ")) << Exported;
    EXPECT_THAT(Exported, HasSubstr(" games to " + std::to_string(Games - Bad) + " files in " +
                                    Out.path().toStdString() + "; " + std::to_string(Bad) +
                                    " failed: "))
        << Exported;
    EXPECT_THAT(Exported, testing::Not(HasSubstr("stopped"))) << Exported;
    for (const auto& H : Hostile)
        EXPECT_THAT(Exported, HasSubstr(GameName(H.Game) + " (" + H.Reason)) << Exported;
    EXPECT_EQ(FilesWritten(), Games - Bad);
    EXPECT_EQ(ReadFile(Out.path() + "/" +
                       QString::fromStdString(CheatFileName(GameName(9), TCheatFormat::Text))),
              ExpectedFile());

    // No copy of a hostile page is kept, and Save All says the same of each.
    for (const auto& H : Hostile) EXPECT_FALSE(Main->Copies.Find(PageUrl(H.Game)));
    F->SaveAll_Action->trigger();
    const std::vector<std::string> Boxes = ErrorTexts();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_THAT(Boxes[0], StartsWith("Saved " + std::to_string(Games - Bad) + " of " +
                                     std::to_string(Games) + " pages for offline reading; " +
                                     std::to_string(Bad) + " failed:\n"));
    for (const auto& H : Hostile)
        EXPECT_THAT(Boxes[0], HasSubstr("\n" + GameName(H.Game) + " (" + H.Reason)) << Boxes[0];
}

// With the server stopped once every page was saved, Export All reads them all from their
// copies and says so; a page without a copy is named as such.
TEST_F(RunsOverAList, AStoppedServerLeavesTheCopiesToExport) {
    auto F = ServedBrowser(false);
    F->SaveAll_Action->trigger();
    ASSERT_TRUE(ErrorTexts().empty());
    ASSERT_TRUE(QFile::remove(Main->Copies.PathOf(PageUrl(3))));
    Server->Stop();

    const std::string Exported = ExportAll(*F);
    EXPECT_THAT(Exported, StartsWith("Exported ")) << Exported;
    EXPECT_THAT(Exported, HasSubstr(" games to " + std::to_string(Games - 1) + " files in " +
                                    Out.path().toStdString() + "; 1 failed: " +
                                    GameName(3) +
                                    " (not saved for offline reading, and the server cannot be "
                                    "reached); the server cannot be reached (Connection refused"))
        << Exported;
    EXPECT_THAT(Exported, HasSubstr(": " + std::to_string(Games - 1) + " of " +
                                    std::to_string(Games) +
                                    " pages read from their offline copies"))
        << Exported;
    EXPECT_EQ(FilesWritten(), Games - 1);
    EXPECT_TRUE(ErrorTexts().empty());
}

// Fetch Them with the server stopped: the pages held are still searched, the status says why
// the missing one could not be fetched.
TEST_F(RunsOverAList, FetchThemWithTheServerStoppedSearchesTheCopiesHeld) {
    auto F = ServedBrowser(false);
    F->SaveAll_Action->trigger();
    ASSERT_TRUE(QFile::remove(Main->Copies.PathOf(PageUrl(3))));
    Server->Stop();
    bool Ran = false;
    QTimer::singleShot(0, [&] {
        Ran = true;
        TSearchCodes_Form& Search = *F->SearchCodes_Form;
        EXPECT_EQ(Search.Missing_Label->text(), "1 of 10 pages are not saved yet");
        QTest::mouseClick(Search.Fetch_Button, Qt::LeftButton);
        EXPECT_THAT(StatusText(*Search.StatusBar1).toStdString(),
                    StartsWith("Saved 0 of 1 pages for offline reading; stopped, the server "
                               "cannot be reached (Connection refused"));
        EXPECT_EQ(Search.Missing_Label->text(), "1 of 10 pages are not saved yet");
        QTest::keyClicks(Search.Query_Edit, "invincibility");
        EXPECT_GT(Search.Results_View->model()->rowCount(), 0);
        Search.close();
    });
    F->SearchCodesClick();
    EXPECT_TRUE(Ran);
}

// An answer of no known status is no page: never kept, and a failure with a reason that says so.
TEST(FetchedPages, AnAnswerOfNoKnownStatusIsAFailureAndNeverKept) {
    const QTemporaryDir Folder;
    TOfflineCopies Copies(Folder.path());
    TFetchedPage Page;
    Page.StatusCode = 0;
    Page.ReasonPhrase = "OK";
    Page.ServerAnswered = Page.ServerReached = true;
    Page.Body = "hello";
    Page.RcvdCount = Page.ExpectedLength = 5;
    EXPECT_TRUE(Page.Failed());
    EXPECT_THAT(FailureReason(Page), StartsWith("Invalid HTTP response: "));
    EXPECT_FALSE(ServerUnreachable(Page)) << "it is the page's failure, not the server's";
    const TKeepResult Kept = KeepFetchedPage(Copies, "http://h/p.htm", Page);
    EXPECT_FALSE(Kept);
    EXPECT_THAT(Kept.Why, HasSubstr("Invalid HTTP response"));
    EXPECT_FALSE(Copies.Find("http://h/p.htm"));

    Page.StatusCode = 200;
    EXPECT_FALSE(Page.Failed());
    EXPECT_TRUE(KeepFetchedPage(Copies, "http://h/p.htm", Page));
}

}  // namespace
