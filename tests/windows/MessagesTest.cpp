// What the program says to the user and to servers: the error box of a failed download, the
// status bar's tooltip, the User-Agent on the wire, and the news bulletin shown from its copy.
#include <gmock/gmock.h>

#include <QLabel>
#include <QStatusBar>

#include "ServedFixture.h"
#include "app/documents/DownloadFailure.h"
#include "app/documents/SaveAllPages.h"
#include "app/windows/News.h"
#include "app/windows/StatusBar.h"
#include "controls/RichEdit.h"
#include "support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;
const std::string Advice =
    "Check the server's address in Settings (Ctrl+Comma), try again, or work offline "
    "(kelvara --offline).";
const char* const Bulletin = "{\\rtf1\\ansi Club news\\par}\n";

std::string Answer(const std::string& Status, const std::string& Body) {
    return "HTTP/1.0 " + Status + "\r\nContent-Length: " + std::to_string(Body.size()) +
           "\r\n\r\n" + Body;
}

class Messages : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString&) {});
    }
    static void ServeFrom(uint16_t Port) {
        const std::string Base = "http://127.0.0.1:" + std::to_string(Port);
        SetBaseUrlsForTesting(Base + "/lists/", Base + "/club/");
    }
    static void GetNews(TNewsForm& F) { Click(F.Return_Button); }
};
}  // namespace

// The list, a page and the news each say who asks, whatever the client's own default.
TEST_F(Messages, EveryRequestSaysItIsKelvaraBrowser) {
    TTestServer Server;
    Server.AddScript({"\r\n\r\n", {Answer("200 OK", "[N64]\r\nRacer=racer.htm\r\n")}});
    Server.AddScript({"\r\n\r\n", {Answer("200 OK", "<p>Racer codes</p>")}});
    Server.AddScript({"\r\n\r\n", {Answer("200 OK", Bulletin)}});
    ServeFrom(Server.Port());
    const auto F = Browser();
    Click(F->List_Button);
    Click(F->View_Button);
    TNewsForm News;
    News.show();
    GetNews(News);
    EXPECT_TRUE(ErrorTexts().empty());
    ASSERT_EQ(Server.Connections(), 3);
    const char* const Targets[] = {"/lists/BulletinN64.ini", "/club/n64/racer.htm",
                                   "/lists/bulletinNews.rtf"};
    for (int I = 0; I < 3; ++I) {
        EXPECT_THAT(Server.Received(I), testing::StartsWith(std::string("GET ") + Targets[I]));
        EXPECT_THAT(Server.Received(I),
                    testing::HasSubstr("\r\nUser-Agent: Kelvara-Browser/3.02\r\n"));
    }
}

// A list server that refuses, and a page the club site does not have: the box says what, from
// where, the client's words on their own line, and what to do when something can be done.
TEST_F(Messages, AFailedDownloadsBoxSaysWhatFromWhereAndWhatToDo) {
    ServeFrom(UnusedLoopbackPort());
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Caption, "Kelvara Browser");
    EXPECT_EQ(ErrorTexts(),
              Lines{"Could not get the Nintendo 64 list from 127.0.0.1: connection refused\n"
                    "Connection refused (Error #10061)\n" + Advice});

    Desktop.Boxes.clear();
    TTestServer Server;
    Server.AddScript({"\r\n\r\n", {Answer("200 OK", "[N64]\r\nRacer=racer.htm\r\n")}});
    Server.AddScript({"\r\n\r\n", {Answer("404 Not Found", "gone")}});
    ServeFrom(Server.Port());
    F = Browser();
    Click(F->List_Button);
    Click(F->View_Button);
    EXPECT_EQ(ErrorTexts(), Lines{"Could not get the code page of Racer from 127.0.0.1: the page "
                                  "is not on the server\nNot Found."});
}

TEST_F(Messages, AStatusTextTooLongForTheBarShowsWholeInItsTooltip) {
    const auto F = Browser();
    QStatusBar& Bar = *F->StatusBar1;
    const QLabel* Panel = Bar.findChild<QLabel*>("Panel");
    ASSERT_NE(Panel, nullptr);
    SetStatusText(Bar, "Racer has no code page");
    EXPECT_TRUE(Panel->toolTip().isEmpty());
    const QString Long = QString("Server unreachable: ") + QString("very long words ").repeated(20);
    SetStatusText(Bar, Long);
    EXPECT_EQ(Panel->toolTip(), Long);
    SetStatusText(Bar, {});
    EXPECT_TRUE(Panel->toolTip().isEmpty());
}

// The bulletin once shown online is there offline and when the server has gone, the title saying
// so; the next bulletin from the server gives the title back.
TEST_F(Messages, TheNewsIsKeptForOfflineReading) {
    auto Server = std::make_unique<TTestServer>();
    Server->AddScript({"\r\n\r\n", {Answer("200 OK", Bulletin)}});
    ServeFrom(Server->Port());
    TNewsForm F;
    F.show();
    GetNews(F);
    ASSERT_EQ(F.RichEdit1->toPlainText(), "Club news");
    EXPECT_EQ(F.windowTitle(), "News and Information Browser");

    Main->Downloads.SetOffline(true);
    F.RichEdit1->clear();
    GetNews(F);
    EXPECT_EQ(F.RichEdit1->toPlainText(), "Club news");
    EXPECT_THAT(F.windowTitle().toStdString(),
                testing::StartsWith(
                    "News and Information Browser - Working offline: showing the copy saved "));
    EXPECT_EQ(Server->Connections(), 1);

    Main->Downloads.SetOffline(false);
    Server.reset();  // nothing listens on its port now
    F.RichEdit1->clear();
    GetNews(F);
    EXPECT_EQ(F.RichEdit1->toPlainText(), "Club news");
    EXPECT_THAT(F.windowTitle().toStdString(),
                testing::StartsWith(
                    "News and Information Browser - Server unreachable: showing the copy saved "));
    EXPECT_TRUE(ErrorTexts().empty());
}

// The box ending a Save All names every failed page on a line of its own, the summary first, and
// is there only when a page failed or the run stopped.
TEST(SaveAllReport, NamesEveryFailedPageOnALineOfItsOwn) {
    const struct {
        const char* Case;
        TSaveAllResult Result;
        std::string Box;
    } Cases[] = {
        {"all saved", {340, 340, {}, "", "", ""}, ""},
        {"nothing to save", {0, 0, {}, "", "", ""}, ""},
        {"pages failed",
         {340, 337, {"Racer (Not Found)", "Zelda (Cannot write the offline copy: Is a directory)",
                     "Mario, the sequel (Forbidden)"}, "", "", ""},
         "Saved 337 of 340 pages for offline reading; 3 failed:\nRacer (Not Found)\nZelda "
         "(Cannot write the offline copy: Is a directory)\nMario, the sequel (Forbidden)"},
        {"server silent",
         {340, 12, {"Racer (Connection refused)"}, "Connection refused", "", ""},
         "Saved 12 of 340 pages for offline reading; stopped, the server cannot be reached "
         "(Connection refused)\n\n1 failed:\nRacer (Connection refused)"},
        {"no copy can be written",
         {340, 0, {"Racer (Disk full)", "Zelda (Disk full)"}, "", "Disk full", ""},
         "Saved 0 of 340 pages for offline reading; stopped, disk full\n\n2 failed:\nRacer "
         "(Disk full)\nZelda (Disk full)"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Case);
        EXPECT_EQ(SaveAllReport(C.Result), C.Box);
        // The status bar keeps its one line, the box's first line being its summary.
        EXPECT_EQ(SaveAllSummary(C.Result).find('\n'), std::string::npos);
        if (!C.Box.empty()) {
            const std::string First = C.Box.substr(0, C.Box.find('\n'));
            EXPECT_EQ(SaveAllSummary(C.Result).substr(0, First.size()), First);
        }
    }
}
