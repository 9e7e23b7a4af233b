#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/documents/DownloadFailure.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ListBox.h"
#include "app/windows/MainForm.h"
#include "controls/Gradbtn.h"
#include "net/HttpProt.h"
#include "support/RecordingDesktop.h"
#include "support/ServedSite.h"
#include "support/TestServer.h"

// Runs Act once the server has received a whole request, while the client waits for the reply.
class TOnRequest {
public:
    TOnRequest(const TTestServer& Server, std::function<void()> Act) {
        FTimer.callOnTimeout([this, &Server, Act = std::move(Act)] {
            if (Server.Received(0).find("\r\n\r\n") == std::string::npos) return;
            FTimer.stop();
            Act();
        });
        FTimer.start(5);
    }

private:
    QTimer FTimer;
};

// A main window against a site served locally from a folder of the test's own, in a working
// folder of its own, with a cache folder of its own; message boxes and started programs are
// recorded.
class TServedFixture : public testing::Test {
protected:
    // Fills the site's folder once for the whole suite.
    static void ServeSite(const std::function<void(const QString& Root)>& Fill) {
        Root = std::make_unique<QTemporaryDir>();
        Fill(Root->path());
        Site = std::make_unique<TServedSite>(Root->path());
    }
    // Serves a folder as it is.
    static void ServeFolder(const QString& Path) { Site = std::make_unique<TServedSite>(Path); }
    static void TearDownTestSuite() {
        Site.reset();
        Root.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(Site && Site->Running()) << "python3 -m http.server did not start";
        PreviousDir = QDir::currentPath();
        QDir::setCurrent(WorkDir.path());
        SetBaseUrlsForTesting(Site->Url("lists/"), Site->Url("club/"));
        Main = std::make_unique<TMain_Form>();
        Main->Copies.SetFolder(Cache.path());
    }
    void TearDown() override {
        DestroyApplicationWindows();
        Main.reset();
        SetBaseUrlsForTesting("", "");
        QDir::setCurrent(PreviousDir);
    }

    // A code browser for a console (Nintendo 64 unless told), shown without a modal loop.
    static std::unique_ptr<TGameCode_Form> Browser(uint8_t ConsoleIndex = 1) {
        auto Form = std::make_unique<TGameCode_Form>();
        Form->ConsoleIndex = ConsoleIndex;
        Form->show();
        return Form;
    }
    static void Click(TGradButton* B) { QTest::mouseClick(B, Qt::LeftButton); }
    // Triggers Action, whose handler opens a window modally, and runs Act in that window's loop;
    // a window Act leaves open is closed after ten seconds.
    static void TriggerIntoModal(QAction* Action, const std::function<void()>& Act) {
        QTimer::singleShot(0, Act);
        QTimer Rescue;
        Rescue.setSingleShot(true);
        QObject::connect(&Rescue, &QTimer::timeout, [] {
            if (QWidget* W = QApplication::activeModalWidget()) W->close();
        });
        Rescue.start(10000);
        Action->trigger();
    }
    // The rows a new code browser shows after a click on "Get List of Games".
    static std::vector<std::string> FetchedRows() {
        const auto F = Browser();
        Click(F->List_Button);
        std::vector<std::string> Rows;
        for (int I = 0; I < F->ListBox1->count(); ++I)
            Rows.push_back(F->ListBox1->Text(I).toStdString());
        return Rows;
    }

    // Serves a list of Count games, "Game 0" on, each with Page as its page, and points the
    // browser at it. Each page arrives in two pieces, so that Escape falls inside one.
    static std::unique_ptr<TTestServer> SlowPagesServer(int Count, const std::string& Page) {
        std::string List = "[N64] many\r\n";
        for (int I = 0; I < Count; ++I)
            List += "Game " + std::to_string(I) + "=game" + std::to_string(I) + ".htm\r\n";
        const std::string Head =
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(Page.size()) + "\r\n\r\n";
        auto Server = std::make_unique<TTestServer>();
        Server->AddScript({"\r\n\r\n", {"HTTP/1.0 200 OK\r\nContent-Length: " +
                                         std::to_string(List.size()) + "\r\n\r\n" + List}});
        TTestServer::TScript Slow{"\r\n\r\n", {Head + Page.substr(0, 100), Page.substr(100)}};
        Slow.PauseMs = 50;
        Server->AddScript(Slow);
        const std::string Base = "http://127.0.0.1:" + Server->PortText();
        SetBaseUrlsForTesting(Base + "/lists/", Base + "/club/");
        return Server;
    }

    // Runs Act at the end of the next response's header, in the middle of its download.
    void DuringNextDownload(std::function<void()> Act) {
        Main->HttpCli1->OnHeaderEnd = [this, Act](TObject*) {
            const std::function<void()> Run = Act;  // clearing the event destroys this closure
            Main->HttpCli1->OnHeaderEnd = nullptr;
            Run();
        };
    }

    // The texts of the error boxes shown so far, every one captioned with the program's name.
    std::vector<std::string> ErrorTexts() const {
        std::vector<std::string> Texts;
        for (const auto& B : Desktop.Boxes) {
            EXPECT_EQ(B.Type, MB_OK | MB_ICONERROR);
            EXPECT_EQ(B.Caption, "Kelvara Browser");
            Texts.push_back(B.Text);
        }
        return Texts;
    }

    static inline std::unique_ptr<QTemporaryDir> Root;
    static inline std::unique_ptr<TServedSite> Site;

    TRecordingDesktop Desktop;
    QTemporaryDir WorkDir;
    QTemporaryDir Cache;  // each test's offline copies
    QString PreviousDir;
    std::unique_ptr<TMain_Form> Main;
};
