// The code browser with offline copies, against local servers: conditional downloads, the copy
// when the server is silent, the server's own errors, working offline, saving a whole list's
// pages, and find in a page.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <set>

#include "ServedFixture.h"
#include "app/documents/PageFetchPool.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/FindInPage.h"
#include "app/windows/ListBox.h"
#include "app/windows/StatusBar.h"
#include "controls/Gradbtn.h"
#include "platform/Windows.h"
#include "support/ScratchMount.h"
#include "support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string OldDate = "Sat, 01 Jan 2000 00:00:00 GMT";
const std::string List = "[N64]\r\nRacer=racer.htm\r\nLost=NONE\r\n";
const std::string Page = "<p>Racer codes</p>\n";

// A whole answer: the status line, the fields, the body (with its length announced).
std::string Answer(const std::string& Status, const std::string& Fields, const std::string& Body) {
    return "HTTP/1.0 " + Status + "\r\n" + Fields + "Content-Length: " +
           std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

TTestServer::TScript Reply(const std::string& Response) {
    return {"\r\n\r\n", {Response}};
}

// The most pages a run of Save All has under way at once: the pool's connections, each with the
// pages it may fetch ahead.
constexpr int MostUnderWay = TPageFetchPool::Connections * TPageFetchPool::AheadPerConnection;

// A list of Games games, each with a page "gameN.htm".
std::string ListOf(int Games) {
    std::string L = "[N64] many\r\n";
    for (int I = 0; I < Games; ++I)
        L += "Game " + std::to_string(I) + "=game" + std::to_string(I) + ".htm\r\n";
    return L;
}

class OfflineReading : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString&) {});
    }

    void ServeFrom(const TTestServer& Server) {
        const std::string Base = "http://127.0.0.1:" + Server.PortText();
        SetBaseUrlsForTesting(Base + "/lists/", Base + "/club/");
    }
    static Lines Rows(const TGameCode_Form& F) {
        Lines R;
        for (int I = 0; I < F.ListBox1->count(); ++I)
            R.push_back(F.ListBox1->Text(I).toStdString());
        return R;
    }
    static std::string Status(const TGameCode_Form& F) {
        return StatusText(*F.StatusBar1).toStdString();
    }
    int CopiesHeld() const {
        return int(QDir(Cache.path()).entryList({"*.copy"}, QDir::Files).size());
    }
    static QByteArray FileBytes(const QString& Path) {
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    // Save All over a list of Games games whose pages are answered by Pages in turn (the last
    // repeats); the status bar's last words.
    std::string SaveAllOf(TTestServer& Server, const std::vector<std::string>& Pages,
                               int Games = 3) {
        Server.AddScript(Reply(Answer("200 OK", "", ListOf(Games))));
        for (const std::string& P : Pages) Server.AddScript(Reply(P));
        ServeFrom(Server);
        auto F = Browser();
        Click(F->List_Button);
        EXPECT_EQ(F->ListBox1->count(), Games);
        F->SaveAll_Action->trigger();
        return Status(*F);
    }
    // The list, then the first game's page, fetched once into the copies.
    void FetchListAndPage(TTestServer& Server) {
        Server.AddScript(Reply(Answer("200 OK", "Last-Modified: " + OldDate + "\r\n", List)));
        Server.AddScript(Reply(Answer("200 OK", "ETag: \"p1\"\r\n", Page)));
        ServeFrom(Server);
        auto F = Browser();
        Click(F->List_Button);
        Click(F->View_Button);
        ASSERT_EQ(F->Memo1->toPlainText(), " Racer codes ");
        ASSERT_EQ(CopiesHeld(), 2);
    }
};

// The second download asks whether the copy is still current, and shows the copy on 304. A
// Last-Modified no older than the answer that carried it tells no change apart (the document can
// change again within the same second), so only the entity tag is sent then.
TEST_F(OfflineReading, ASecondDownloadIsConditionalAndShowsTheCopyOn304) {
    const struct {
        const char* What;
        std::string Fields;
        Lines Conditions;
    } Cases[] = {
        {"Last-Modified and ETag",
         "Last-Modified: " + OldDate + "\r\nETag: \"v1\"\r\nDate: Mon, 03 Jan 2000 00:00:00 GMT\r\n",
         {"If-Modified-Since: " + OldDate, "If-None-Match: \"v1\""}},
        {"Last-Modified only", "Last-Modified: " + OldDate + "\r\n",
         {"If-Modified-Since: " + OldDate}},
        {"Last-Modified as new as the answer",
         "Last-Modified: " + OldDate + "\r\nETag: W/\"v2\"\r\nDate: " + OldDate + "\r\n",
         {"If-None-Match: W/\"v2\""}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer Server;
        Server.AddScript(Reply(Answer("200 OK", C.Fields, List)));
        Server.AddScript(Reply("HTTP/1.0 304 Not Modified\r\n\r\n"));
        ServeFrom(Server);
        for (int Showing = 0; Showing < 2; ++Showing) {
            auto F = Browser();
            Click(F->List_Button);
            EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
            EXPECT_EQ(Status(*F), "") << "a current copy is no offline reading";
        }
        ASSERT_EQ(Server.Connections(), 2);
        std::string Request =
            "GET /lists/BulletinN64.ini HTTP/1.0\r\nUser-Agent: Kelvara-Browser/3.02\r\n"
            "Host: 127.0.0.1:" + Server.PortText() + "\r\n";
        EXPECT_EQ(Server.Received(0), Request + "\r\n");
        for (const std::string& Line : C.Conditions) Request += Line + "\r\n";
        EXPECT_EQ(Server.Received(1), Request + "\r\n");
        Main->Copies.SetFolder(Cache.path() + "/" + C.What);  // the next case starts with none
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

// A 200 to a conditional request replaces the copy with the new document.
TEST_F(OfflineReading, A200ReplacesTheCopy) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "ETag: \"v1\"\r\n", List)));
    Server.AddScript(Reply(Answer("200 OK", "ETag: \"v2\"\r\n", "[N64]\r\nNew=new.htm\r\n")));
    ServeFrom(Server);
    for (const Lines& Expected : {Lines{"Racer", "Lost"}, Lines{"New"}}) {
        auto F = Browser();
        Click(F->List_Button);
        EXPECT_EQ(Rows(*F), Expected);
    }
    const auto Copy = Main->Copies.Find(ListServerBaseUrl() + "BulletinN64.ini");
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->ETag, "\"v2\"");
    EXPECT_EQ(Copy->Body, "[N64]\r\nNew=new.htm\r\n");
}

// The copy keeps the final response's validators: an interim response's fields, and a later line
// that merely looks like a status line, start nothing.
TEST_F(OfflineReading, TheCopyKeepsTheFinalResponsesFields) {
    TTestServer Server;
    Server.AddScript(Reply("HTTP/1.1 103 Early Hints\r\nETag: \"hint\"\r\n\r\n" +
                           Answer("200 OK", "ETag: \"final\" \t\r\nHTTP/1.0 200 OK\r\n", List)));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
    const auto Copy = Main->Copies.Find(ListServerBaseUrl() + "BulletinN64.ini");
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->ETag, "\"final\"");
}

// With the server gone, the list and the page come from their copies, and the status bar says
// so with the copy's date; with no copy, the failure is shown as before.
TEST_F(OfflineReading, TheServerStoppedListAndPageFromCopiesWithTheNote) {
    {
        TTestServer Server;
        FetchListAndPage(Server);
    }  // the port now refuses
    const QString Saved = CopyDateText(QDateTime::currentDateTimeUtc());
    auto F = Browser();
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
    EXPECT_THAT(Status(*F), StartsWith("Server unreachable: showing the copy saved "));
    EXPECT_THAT(Status(*F), HasSubstr(Saved.left(10).toStdString()));
    Click(F->View_Button);
    EXPECT_EQ(F->Memo1->toPlainText(), " Racer codes ");
    EXPECT_THAT(Status(*F), StartsWith("Server unreachable: showing the copy saved "));
    EXPECT_TRUE(ErrorTexts().empty());

    // Another console's list has no copy: the failure, as ever.
    F->ConsoleIndex = 0;
    F->hide();
    F->show();
    Click(F->List_Button);
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_THAT(ErrorTexts()[0],
                StartsWith("Could not get the Nintendo GameBoy list from 127.0.0.1: connection "
                           "refused\nConnection refused"));
}

// An answer of the server is no silence: a 404 or a 500 is shown as before, the copy kept.
TEST_F(OfflineReading, AnErrorAnswerDoesNotFallBack) {
    const struct {
        const char* Status;
        const char* Cause;
    } Cases[] = {{"404 Not Found", "the list is not on the server"},
                 {"500 Internal Server Error", "the server answered 500"}};
    for (const auto& [Status, Cause] : Cases) {
        SCOPED_TRACE(Status);
        Desktop.Boxes.clear();
        TTestServer Server;
        Server.AddScript(Reply(Answer("200 OK", "", List)));
        Server.AddScript(Reply(Answer(Status, "", "gone")));
        ServeFrom(Server);
        auto F = Browser();
        Click(F->List_Button);
        F->hide();
        F->show();
        Click(F->List_Button);
        EXPECT_EQ(F->ListBox1->count(), 0);
        EXPECT_EQ(ErrorTexts(), Lines{"Could not get the Nintendo 64 list from 127.0.0.1: " +
                                      std::string(Cause) + "\n" + std::string(Status).substr(4) +
                                      "."});
        EXPECT_TRUE(Main->Copies.Find(ListServerBaseUrl() + "BulletinN64.ini"));
    }
}

// A download cut short, or cancelled, leaves the copy as it was: not a byte of it changes.
TEST_F(OfflineReading, ACutShortDownloadLeavesThePreviousCopyUntouched) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", List)));
    Server.AddScript(
        Reply("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n[N64]\r\nHalf=half.htm\r\n"));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    QFile Copy(Main->Copies.PathOf(ListServerBaseUrl() + "BulletinN64.ini"));
    ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
    const QByteArray Before = Copy.readAll();
    Copy.close();
    F->hide();
    F->show();
    Click(F->List_Button);
    EXPECT_EQ(ErrorTexts(), Lines{"Could not get the Nintendo 64 list from 127.0.0.1: the download "
                                  "failed\nConnection closed after 22 of 500 bytes."});
    ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(Copy.readAll(), Before);
    EXPECT_EQ(CopiesHeld(), 1);
}

// Only a whole 200 replaces a copy. Every other answer the client takes as a document, and a body
// shorter than announced, leaves the good copy byte for byte, shown or refreshed.
TEST_F(OfflineReading, OnlyAWhole200ReplacesTheCopy) {
    const struct {
        const char* What;
        std::string Response;
    } Cases[] = {
        {"status 0", "HTTP/1.0 000 Nothing\r\nContent-Length: 4\r\n\r\nbad!"},
        {"1xx", "HTTP/1.0 100 Continue\r\n\r\nbad!"},
        {"204 with a body", Answer("204 No Content", "", "bad!")},
        {"206", Answer("206 Partial Content", "Content-Range: bytes 0-3/99\r\n", "bad!")},
        {"300 without Location", Answer("300 Multiple Choices", "", "bad!")},
        {"302 with an empty Location", Answer("302 Found", "Location: \r\n", "bad!")},
        {"a body shorter than announced", "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\nbad!"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer Server;
        Server.AddScript(Reply(Answer("200 OK", "ETag: \"v1\"\r\n", List)));
        Server.AddScript(Reply(C.Response));
        ServeFrom(Server);
        const std::string Url = ListServerBaseUrl() + "BulletinN64.ini";
        ASSERT_EQ(Main->Downloads.FetchBytes(Url), List);
        const QByteArray Good = FileBytes(Main->Copies.PathOf(Url));
        ASSERT_FALSE(Good.isEmpty());
        try {
            Main->Downloads.FetchBytes(Url);
        } catch (const Exception&) {
        }
        EXPECT_EQ(FileBytes(Main->Copies.PathOf(Url)), Good);
        EXPECT_THROW(Main->Downloads.Refresh(Url), Exception) << "no copy made is no page saved";
        EXPECT_EQ(FileBytes(Main->Copies.PathOf(Url)), Good);
        EXPECT_EQ(Server.Connections(), 3);
    }
}

// A copy that was spoiled on disk is not shown: the list is fetched again, unconditionally.
TEST_F(OfflineReading, ACorruptCopyIsFetchedAgain) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "ETag: \"v1\"\r\n", List)));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    QFile Copy(Main->Copies.PathOf(ListServerBaseUrl() + "BulletinN64.ini"));
    ASSERT_TRUE(Copy.open(QIODevice::ReadWrite));
    Copy.seek(Copy.size() - 5);
    Copy.write("XXXXX");
    Copy.close();
    F->hide();
    F->show();
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
    ASSERT_EQ(Server.Connections(), 2);
    EXPECT_THAT(Server.Received(1), Not(HasSubstr("If-None-Match")));
    EXPECT_TRUE(Main->Copies.Find(ListServerBaseUrl() + "BulletinN64.ini"));
    EXPECT_TRUE(ErrorTexts().empty());
}

// Offline: not one connection; copies with the note, and without a copy the error says why.
TEST_F(OfflineReading, WorkingOfflineReadsCopiesOnly) {
    TTestServer Server;
    FetchListAndPage(Server);
    const int Before = Server.Connections();
    Main->Downloads.SetOffline(true);
    auto F = Browser();
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
    EXPECT_THAT(Status(*F), StartsWith("Working offline: showing the copy saved "));
    Click(F->View_Button);
    EXPECT_EQ(F->Memo1->toPlainText(), " Racer codes ");
    Click(F->Return_Button);
    F->SaveAll_Action->trigger();
    EXPECT_EQ(Status(*F), "Working offline: pages cannot be saved");
    F->ConsoleIndex = 0;
    F->hide();
    F->show();
    Click(F->List_Button);
    EXPECT_EQ(ErrorTexts(), Lines{"No offline copy of BulletinGB.ini: working offline."});
    EXPECT_EQ(Server.Connections(), Before);
}

// Save all: every game's page, several at once; the copies are made in list order, and the second
// time each request asks whether the copy is current. The status bar counts the pages done.
TEST_F(OfflineReading, SaveAllPagesFetchesEveryPageThenAsksConditionally) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", ListOf(50))));
    Server.AddScript(Reply(Answer("200 OK", "ETag: \"p\"\r\n", Page)));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 50);
    EXPECT_EQ(F->SaveAll_Action->text(), "Save All Pages for Offline Reading");
    EXPECT_EQ(F->SaveAll_Action->shortcut(), QKeySequence("Ctrl+Shift+S"));
    EXPECT_TRUE(F->ListBox1->actions().contains(F->SaveAll_Action));

    Lines Seen;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (Seen.empty() || Seen.back() != Status(*F)) Seen.push_back(Status(*F));
    });
    Watch.start(0);
    F->SaveAll_Action->trigger();
    Watch.stop();
    EXPECT_EQ(Server.Connections(), 51);
    EXPECT_EQ(CopiesHeld(), 51);
    ASSERT_GE(Seen.size(), 2u);
    int Last = 0;
    for (const std::string& Text : Seen) {
        int Count = 0;
        ASSERT_EQ(std::sscanf(Text.c_str(), "Saving pages for offline reading: %d of 50", &Count), 1)
            << Text;
        EXPECT_GT(Count, Last) << Text;
        Last = Count;
    }
    EXPECT_EQ(Status(*F), "Saved 50 pages for offline reading");
    for (int I = 1; I <= 50; ++I)
        EXPECT_THAT(Server.Received(I), Not(HasSubstr("If-None-Match"))) << I;
    auto CopyTime = [&](int Game) {
        return QFileInfo(Main->Copies.PathOf(ClubSiteBaseUrl() + "n64/game" +
                                             std::to_string(Game) + ".htm"))
            .lastModified();
    };
    for (int I = 1; I < 50; ++I) EXPECT_LE(CopyTime(I - 1), CopyTime(I)) << I;

    Server.AddScript(Reply("HTTP/1.0 304 Not Modified\r\n\r\n"));
    F->SaveAll_Action->trigger();
    ASSERT_EQ(Server.Connections(), 101);
    std::set<std::string> Asked;
    for (int I = 51; I <= 100; ++I) {
        const std::string Request = Server.Received(I);
        EXPECT_THAT(Request, HasSubstr("If-None-Match: \"p\"\r\n")) << I;
        // The pool asks in HTTP/1.1, so that a server can keep the connection for the next page.
        Asked.insert(Request.substr(0, Request.find(" HTTP/1.1")));
    }
    EXPECT_EQ(Asked.size(), 50u);
    EXPECT_EQ(*Asked.begin(), "GET /club/n64/game0.htm");
    EXPECT_EQ(Status(*F), "Saved 50 pages for offline reading");
    EXPECT_TRUE(ErrorTexts().empty());
}

// A user and password in the list server's URL go to the list server alone: the club site's
// pages, one viewed or all saved through the pool, never carry them.
TEST_F(OfflineReading, APasswordInTheListServersUrlStaysWithTheListServer) {
    TTestServer Lists, Club;
    Lists.AddScript(Reply(Answer("200 OK", "", ListOf(3))));
    Club.AddScript(Reply(Answer("200 OK", "", Page)));
    SetBaseUrlsForTesting("http://alice:s3cret@127.0.0.1:" + Lists.PortText() + "/lists/",
                          "http://127.0.0.1:" + Club.PortText() + "/club/");
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 3);
    F->SaveAll_Action->trigger();
    EXPECT_EQ(Status(*F), "Saved 3 pages for offline reading");
    Click(F->View_Button);
    ASSERT_GE(Lists.Connections(), 1);
    for (int I = 0; I < Lists.Connections(); ++I)
        EXPECT_THAT(Lists.Received(I),
                    HasSubstr("\r\nAuthorization: Basic YWxpY2U6czNjcmV0\r\n"));
    ASSERT_EQ(Club.Connections(), 4);
    for (int I = 0; I < Club.Connections(); ++I)
        EXPECT_THAT(Club.Received(I), Not(HasSubstr("Authorization"))) << I;
}

// Escape stops every page under way: only the pages counted as done have copies, none is left
// half written, and no request goes out afterwards.
// Every page under way may come in while one is being handed back: the run must start the next
// ones itself, since no event is left to wake it. Nothing else runs meanwhile to hide a stall.
TEST_F(OfflineReading, PagesAllComingInAtOnceDoNotStallTheRun) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", Page)));
    ServeFrom(Server);
    std::vector<std::string> Urls;
    for (int I = 0; I < 40; ++I) Urls.push_back(ClubSiteBaseUrl() + "n64/game" + std::to_string(I) + ".htm");
    bool Stalled = false;
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, [&] {
        Stalled = true;
        Main->Downloads.Cancel();
    });
    Guard.start(15000);
    int Refreshed = 0;
    try {
        Main->Downloads.RefreshAll(Urls, [&](size_t Index, std::exception_ptr Failure, bool) {
            EXPECT_FALSE(Failure) << Index;
            // Long enough for every page under way to come in before this one is done.
            for (const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
                 Index == 0 && std::chrono::steady_clock::now() < Until;)
                ProcessMessages();
            ++Refreshed;
            return true;
        });
    } catch (const EDownloadCancelled&) {
    }
    EXPECT_FALSE(Stalled);
    EXPECT_EQ(Refreshed, 40);
    EXPECT_EQ(CopiesHeld(), 40);
}

TEST_F(OfflineReading, SaveAllCancelledByEscapeHalfWayLeavesNoHalfCopy) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", ListOf(50))));
    // Each page arrives in two pieces, so that Escape falls inside one.
    TTestServer::TScript Slow{"\r\n\r\n", {"HTTP/1.0 200 OK\r\nContent-Length: 19\r\n\r\n<p>Half", " a page</p>\n"}};
    Slow.PauseMs = 50;
    Server.AddScript(Slow);
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    // Escape once the status bar counts the 25th page or a later one.
    int AtEscape = 0;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        int Count = 0;
        if (AtEscape == 0 &&
            std::sscanf(Status(*F).c_str(), "Saving pages for offline reading: %d of 50", &Count) ==
                1 &&
            Count >= 25) {
            AtEscape = Count;
            QTest::keyClick(F.get(), Qt::Key_Escape);
        }
    });
    Watch.start(0);
    QTest::keyClick(F->ListBox1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Watch.stop();
    ASSERT_GE(AtEscape, 25);
    ASSERT_LT(AtEscape, 50);
    const int Done = AtEscape - 1;
    EXPECT_EQ(Status(*F), "Saving cancelled after " + std::to_string(Done) + " of 50 pages");
    EXPECT_EQ(CopiesHeld(), 1 + Done);
    EXPECT_FALSE(Main->Downloads.Fetching());
    for (int I = 0; I < 50; ++I)
        EXPECT_EQ(Main->Copies.Find(ClubSiteBaseUrl() + "n64/game" + std::to_string(I) + ".htm")
                      .has_value(),
                  I < Done)
            << I;
    const int Connections = Server.Connections();
    EXPECT_LE(Connections, 1 + Done + MostUnderWay);
    QTest::qWait(300);
    EXPECT_LE(Server.Connections(), 1 + Done + MostUnderWay) << "no request after Escape";
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(F->View_Button->isEnabled());
    EXPECT_TRUE(ErrorTexts().empty());
}

// Several pages at once from an ordinary server that answers them side by side: a page missing
// in the middle is named at the end and every other one kept; the second run is conditional, so
// that pages changed on the server since (under their old date) keep their copies.
TEST_F(OfflineReading, SaveAllFromAServerOfManyConnectionsNamesAMissingPage) {
    const QString Site = Root->path();
    const QDateTime Old = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    auto WriteOld = [&](const QString& Path, const std::string& Bytes) {
        WriteSiteFile(Site, Path, Bytes);
        QFile File(Site + "/" + Path);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        ASSERT_TRUE(File.setFileTime(Old, QFileDevice::FileModificationTime));
    };
    WriteOld("lists/BulletinN64.ini", ListOf(30));
    for (int I = 0; I < 30; ++I)
        if (I != 12) WriteOld("club/n64/game" + QString::number(I) + ".htm", "<p>first</p>");
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 30);
    F->SaveAll_Action->trigger();
    EXPECT_EQ(Status(*F),
              "Saved 29 of 30 pages for offline reading; 1 failed: Game 12 (File not found)");
    EXPECT_EQ(CopiesHeld(), 1 + 29);

    for (int I = 0; I < 30; ++I)
        if (I != 12) WriteOld("club/n64/game" + QString::number(I) + ".htm", "<p>second</p>");
    F->SaveAll_Action->trigger();
    EXPECT_EQ(Status(*F),
              "Saved 29 of 30 pages for offline reading; 1 failed: Game 12 (File not found)");
    for (int I = 0; I < 30; ++I) {
        const auto Copy =
            Main->Copies.Find(ClubSiteBaseUrl() + "n64/game" + std::to_string(I) + ".htm");
        ASSERT_EQ(Copy.has_value(), I != 12) << I;
        if (Copy) {
            EXPECT_EQ(Copy->Body, "<p>first</p>") << I;
        }
    }
    const std::string Box =
        "Saved 29 of 30 pages for offline reading; 1 failed:\nGame 12 (File not found)";
    EXPECT_EQ(ErrorTexts(), Lines(2, Box));
}

// Pages that fail are counted and named at the end, in the status bar and, whole, in a box; the
// others are saved.
TEST_F(OfflineReading, SaveAllNamesThePagesThatFailed) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", ListOf(3))));
    Server.AddScript(Reply(Answer("200 OK", "", Page)));
    Server.AddScript(Reply(Answer("404 Not Found", "", "")));
    Server.AddScript(Reply(Answer("200 OK", "", Page)));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    F->SaveAll_Action->trigger();
    EXPECT_EQ(Status(*F),
              "Saved 2 of 3 pages for offline reading; 1 failed: Game 1 (Not Found)");
    EXPECT_EQ(ErrorTexts(),
              Lines{"Saved 2 of 3 pages for offline reading; 1 failed:\nGame 1 (Not Found)"});
}

// A page whose copy cannot be made is no saved page: it is counted and named with the reason,
// and the run goes on; when no copy can be written at all it stops at the first page, with no
// more pages fetched than were under way.
TEST_F(OfflineReading, SaveAllCountsCopiesThatCannotBeMade) {
    {
        SCOPED_TRACE("a folder under a page's copy name");
        TTestServer Server;
        ServeFrom(Server);
        ASSERT_TRUE(QDir().mkpath(Main->Copies.PathOf(ClubSiteBaseUrl() + "n64/game1.htm")));
        EXPECT_EQ(SaveAllOf(Server, {Answer("200 OK", "", Page)}),
                  "Saved 2 of 3 pages for offline reading; 1 failed: Game 1 (Cannot write the "
                  "offline copy: Is a directory)");
        EXPECT_EQ(Server.Connections(), 4);
    }
    {
        SCOPED_TRACE("an answer that is no whole 200");
        TTestServer Server;
        EXPECT_EQ(
            SaveAllOf(Server, {Answer("200 OK", "", Page), Answer("204 No Content", "", "x"),
                                    Answer("200 OK", "", Page)}),
            "Saved 2 of 3 pages for offline reading; 1 failed: Game 1 (No offline copy "
            "kept: the server answered 204 No Content)");
    }
    {
        SCOPED_TRACE("a cache path that is a file");
        const QString File = Cache.path() + "/file";
        QFile Blocker(File);
        ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
        Blocker.close();
        Main->Copies.SetFolder(File);
        TTestServer Server;
        EXPECT_EQ(SaveAllOf(Server, {Answer("200 OK", "", Page)}, 50),
                  "Saved 0 of 50 pages for offline reading; stopped, cannot open the folder for "
                  "offline copies " +
                      File.toStdString() + ": Not a directory");
        EXPECT_LE(Server.Connections(), 1 + MostUnderWay)
            << "the list and the pages under way only";
    }
    const Lines Boxes = ErrorTexts();
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_EQ(Boxes[0],
              "Saved 2 of 3 pages for offline reading; 1 failed:\nGame 1 (Cannot write the "
              "offline copy: Is a directory)");
    EXPECT_EQ(Boxes[1],
              "Saved 2 of 3 pages for offline reading; 1 failed:\nGame 1 (No offline copy kept: "
              "the server answered 204 No Content)");
    EXPECT_THAT(Boxes[2], StartsWith("Saved 0 of 50 pages for offline reading; stopped, cannot "
                                     "open the folder for offline copies "));
    EXPECT_THAT(Boxes[2], HasSubstr(": Not a directory\n\n"));
    EXPECT_THAT(Boxes[2], HasSubstr("failed:\nGame 0 (Cannot open the folder for offline copies "));
}

// A full disk or a read-only folder (which root cannot write past either) stops the run at the
// first page, in the system's words; nothing is left half written.
TEST_F(OfflineReading, SaveAllStopsOnAFullOrReadOnlyDisk) {
    const QString Folder = Cache.path() + "/small";
    ASSERT_TRUE(QDir().mkpath(Folder));
    TScratchMount Mount(Folder, 64 * 1024);
    if (!Mount.Refusal().empty()) GTEST_SKIP() << Mount.Refusal();
    Main->Copies.SetFolder(Folder);
    const struct {
        const char* Reason;
        std::string Page;
    } Cases[] = {{"No space left on device", "<p>" + std::string(100 * 1024, 'x') + "</p>"},
                 {"Read-only file system", Page}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Reason);
        if (&C != Cases) {
            ASSERT_TRUE(Mount.MakeReadOnly()) << Mount.Refusal();
        }
        TTestServer Server;
        EXPECT_EQ(SaveAllOf(Server, {Answer("200 OK", "", C.Page)}, 50),
                  "Saved 0 of 50 pages for offline reading; stopped, cannot write offline copies "
                  "in " +
                      Folder.toStdString() + ": " + C.Reason);
        EXPECT_LE(Server.Connections(), 1 + MostUnderWay)
            << "the list and the pages under way only";
        EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "the first list's copy alone, nothing half written";
    }
    const Lines Boxes = ErrorTexts();
    ASSERT_EQ(Boxes.size(), 2u);
    for (size_t I = 0; I < 2; ++I)
        EXPECT_THAT(Boxes[I], StartsWith("Saved 0 of 50 pages for offline reading; stopped, "
                                         "cannot write offline copies in " +
                                         Folder.toStdString() + ": " + Cases[I].Reason + "\n\n"))
            << I;
}

// A cache folder of another user's is refused at start with a message that names it, and the
// program works on without copies.
TEST_F(OfflineReading, AnotherUsersCacheFolderIsRefusedAndTheProgramWorksOn) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const QString Folder = Cache.path() + "/xdg/kelvara";
    ASSERT_TRUE(QDir().mkpath(Folder));
    ASSERT_EQ(chown(QFile::encodeName(Folder).constData(), 65534, 65534), 0);
    const QByteArray Saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache.path() + "/xdg"));
    Main.reset();
    Main = std::make_unique<TMain_Form>();
    qputenv("XDG_CACHE_HOME", Saved);
    ASSERT_EQ(Main->Copies.Folder(), Folder);
    EXPECT_EQ(StatusText(*Main->StatusBar1).toStdString(),
              "The folder for offline copies " + Folder.toStdString() +
                  " belongs to another user: no copies are kept or read");
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", List)));
    ServeFrom(Server);
    auto F = Browser();
    Click(F->List_Button);
    EXPECT_EQ(Rows(*F), (Lines{"Racer", "Lost"}));
    EXPECT_TRUE(QDir(Folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(ErrorTexts().empty());
}

// Ctrl+F shows the field, typing finds, F3 and Shift+F3 go on and back round the ends, letter
// case is ignored, and Escape hides the field and leaves the window open.
TEST_F(OfflineReading, FindNextAndPreviousInAPage) {
    TTestServer Server;
    Server.AddScript(Reply(Answer("200 OK", "", List)));
    Server.AddScript(Reply(Answer("200 OK", "", "Infinite LIVES\nMoney\nlives x2\nNOTE: Lives\n")));
    ServeFrom(Server);
    auto F = Browser();
    QLineEdit* Field = F->Find->Field();
    EXPECT_TRUE(Field->isHidden());
    Click(F->List_Button);
    QTest::keyClick(F.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Field->isHidden()) << "only in a page";
    Click(F->View_Button);
    const QString Text = F->Memo1->toPlainText();
    const auto At = [&] { return F->Memo1->textCursor().selectionStart(); };
    const int First = int(Text.indexOf("LIVES")), Second = int(Text.indexOf("lives")),
              Third = int(Text.indexOf("Lives"));

    QTest::keyClick(F->Memo1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Field->isVisible());
    EXPECT_TRUE(Field->hasFocus());
    QTest::keyClicks(Field, "liv");
    EXPECT_EQ(At(), First);
    QTest::keyClicks(Field, "es");
    EXPECT_EQ(At(), First) << "typing narrows the same place down";
    EXPECT_EQ(F->Memo1->textCursor().selectedText(), "LIVES");
    QTest::keyClick(Field, Qt::Key_F3);
    EXPECT_EQ(At(), Second);
    QTest::keyClick(Field, Qt::Key_Return);
    EXPECT_EQ(At(), Third);
    QTest::keyClick(Field, Qt::Key_F3);
    EXPECT_EQ(At(), First) << "round the end";
    QTest::keyClick(Field, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(At(), Third) << "round the start";
    QTest::keyClick(Field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(At(), Second);

    QTest::keyClicks(Field, "zz");
    EXPECT_EQ(Status(*F), "\"liveszz\" not found");
    QTest::keyClick(Field, Qt::Key_Escape);
    EXPECT_TRUE(Field->isHidden());
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(F->Memo1->hasFocus());
    EXPECT_EQ(Status(*F), "");
    // F3 goes on with the last text without the field.
    Field->setText("money");
    QTest::keyClick(F->Memo1, Qt::Key_F3);
    EXPECT_EQ(F->Memo1->textCursor().selectedText(), "Money");
    EXPECT_TRUE(Field->isHidden());
}

}  // namespace
