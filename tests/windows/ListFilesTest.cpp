// Lists and pages as a server may really send them: blank lines among the entries, zero bytes,
// UTF-16, empty bodies and names of a megabyte, through the code browser as a user meets them.
#include <gmock/gmock.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/documents/LongLines.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ListBox.h"
#include "app/windows/MainForm.h"
#include "controls/Gradbtn.h"
#include "support/RecordingDesktop.h"
#include "support/TestServer.h"

namespace {
using namespace std::string_literals;

std::string Answer(const std::string& Body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + Body;
}

// UTF-16 with its byte order mark, from ASCII text.
std::string Utf16(const std::string& Ascii, bool BigEndian) {
    std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char C : Ascii) Out += BigEndian ? std::string{'\0', C} : std::string{C, '\0'};
    return Out;
}

// A main window whose list server and club site are one scripted server: the first connection
// is answered with the list, every later one with Page.
class ListFiles : public testing::Test {
protected:
    void Serve(const std::string& List, const std::string& Page = "<p>a page</p>\r\n") {
        Server = std::make_unique<TTestServer>();
        Server->AddScript({"\r\n\r\n", {Answer(List)}});
        Server->AddScript({"\r\n\r\n", {Answer(Page)}});
        const std::string Base = "http://127.0.0.1:" + Server->PortText() + "/";
        SetBaseUrlsForTesting(Base + "lists/", Base + "club/");
        Main = std::make_unique<TMain_Form>();
        Main->Copies.SetFolder(Cache.path());
        Form = std::make_unique<TGameCode_Form>();
        Form->ConsoleIndex = 1;
        Form->show();
        QTest::mouseClick(Form->List_Button, Qt::LeftButton);
        for (const auto& Box : Desktop.Boxes) ADD_FAILURE() << Box.Text;
    }
    void TearDown() override {
        Form.reset();
        DestroyApplicationWindows();
        Main.reset();
        SetBaseUrlsForTesting("", "");
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> R;
        for (int I = 0; I < Form->ListBox1->count(); ++I)
            R.push_back(Form->ListBox1->Text(I).toStdString());
        return R;
    }
    // Views the page of Row; returns the request line it sent.
    std::string View(int Row) {
        Form->Return_ButtonClick();
        Form->ListBox1->setCurrentRow(Row);
        QTest::mouseClick(Form->View_Button, Qt::LeftButton);
        const std::string Request = Server->Received(Server->Connections() - 1);
        return Request.substr(0, Request.find("\r\n"));
    }

    TRecordingDesktop Desktop;
    QTemporaryDir Cache;
    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TMain_Form> Main;
    std::unique_ptr<TGameCode_Form> Form;
};
}  // namespace

TEST_F(ListFiles, EveryRowOpensThePageNamedOnItsOwnLine) {
    Serve("[N64 Games]\r\nAlpha Racer=alpha.htm\r\n\r\n \t\r\nBeta Quest=beta.htm\n"
          "Z\0ero=zero.htm\r\n\r\nGamma Kart=gamma.htm\r\n\r\n"s);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Alpha Racer", "Beta Quest", "Z\uFFFDero",
                                                "Gamma Kart"}));
    EXPECT_EQ(View(3), "GET /club/n64/gamma.htm HTTP/1.0");
    EXPECT_EQ(View(1), "GET /club/n64/beta.htm HTTP/1.0");
    EXPECT_EQ(View(2), "GET /club/n64/zero.htm HTTP/1.0");
    EXPECT_EQ(View(0), "GET /club/n64/alpha.htm HTTP/1.0");
    EXPECT_TRUE(Desktop.Boxes.empty());
}

TEST_F(ListFiles, AUtf16ListInEitherByteOrder) {
    for (const bool BigEndian : {false, true}) {
        SCOPED_TRACE(BigEndian ? "big endian" : "little endian");
        Serve(Utf16("[N64]\r\nAlpha=alpha.htm\r\n\r\nBeta=beta.htm\r\n", BigEndian),
              Utf16("<b>Infinite</b> lives\r\n", BigEndian) + "x");  // an odd byte at the end
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(View(1), "GET /club/n64/beta.htm HTTP/1.0");
        // The odd byte is half a character: shown as one that cannot be, on the last line.
        EXPECT_EQ(Form->Memo1->toPlainText(), QString::fromUtf16(u" Infinite  lives\n\uFFFD"));
        TearDown();
    }
}

TEST_F(ListFiles, AZeroByteInAPageIsNoEnd) {
    Serve("[N64]\r\nA=a.htm\r\n", "before\0after\r\nnext line\r\n"s);
    View(0);
    EXPECT_EQ(Form->Memo1->toPlainText(), QString::fromUtf16(u"before\uFFFDafter\nnext line"));
}

TEST_F(ListFiles, AnEmptyListIsNoError) {
    Serve("");
    EXPECT_EQ(Form->ListBox1->count(), 0);
    EXPECT_FALSE(Form->View_Button->isEnabled());
    EXPECT_TRUE(Desktop.Boxes.empty()) << Desktop.Boxes.front().Text;
}

TEST_F(ListFiles, AnEmptyPageIsNoError) {
    Serve("[N64]\r\nA=a.htm\r\n", "");
    EXPECT_EQ(View(0), "GET /club/n64/a.htm HTTP/1.0");
    EXPECT_TRUE(Form->Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(Form->Return_Button->isHidden());
    EXPECT_TRUE(Desktop.Boxes.empty()) << Desktop.Boxes.front().Text;
}

TEST_F(ListFiles, ALongNameShowsItsStartAndStillOpensItsPage) {
    const std::string Long(1 << 20, 'n');
    std::string List = "[N64]\r\n";
    for (int I = 0; I < 3; ++I) List += Long + "=long" + std::to_string(I) + ".htm\r\n";
    Serve(List);
    ASSERT_EQ(Form->ListBox1->count(), 3);
    EXPECT_EQ(Form->ListBox1->Text(2).toStdString(), Long.substr(0, LongestShownRow));
    EXPECT_EQ(View(2), "GET /club/n64/long2.htm HTTP/1.0");
}
