// The Settings window against the served site: opened from the main window, saved, checked, and
// what it saves takes the next download elsewhere.
#include <gmock/gmock.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "ServedFixture.h"
#include "app/settings/RunSettings.h"
#include "app/windows/SettingsWindow.h"
#include "support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;
using testing::HasSubstr;
using testing::StartsWith;

// Each test gets the served site, run settings pointing at it with the config file in a fresh
// temporary folder, and a settings form already shown. TearDown clears those run settings so that
// no test inherits another's.
class SettingsWindow : public TServedFixture {
protected:
    // This runs once for the whole suite: lists/ and other/ each hold a BulletinN64.ini with a
    // different single N64 row, so the row a download yields, Racer or Other Game, tells which
    // list server it reached.
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", "[N64]\r\nRacer=racer.htm\r\n");
            WriteSiteFile(Root, "other/BulletinN64.ini", "[N64]\r\nOther Game=o.htm\r\n");
        });
    }
    void SetUp() override {
        TServedFixture::SetUp();
        // The run starts from the served URLs and the system proxy, with its config file at Path,
        // which nothing has written yet; the validation test relies on that file being absent.
        SetRunSettingsForTesting(Path, Served());
        // The form is shown here because several tests judge a save by whether the form hid, and a
        // form that was never shown is not visible either way.
        Form = CreateOwnedByApplication(Settings_Form);
        Form->show();
    }
    void TearDown() override {
        // An empty path and empty settings undo what SetUp and the tests set, before the base
        // fixture tears the site down.
        SetRunSettingsForTesting("", {});
        TServedFixture::TearDown();
    }

    // The settings that point at the served site.
    static TSettings Served() { return {Site->Url("lists/"), Site->Url("club/"), "system"}; }
    // The file is read in binary so that a Windows line end left in it compares byte for byte with
    // the expected text.
    std::string FileText() const {
        std::ifstream In(Path, std::ios::binary);
        std::ostringstream Out;
        Out << In.rdbuf();
        return Out.str();
    }
    // This clicks as a user would: a save that succeeds hides the form, and a refused one leaves
    // it open with Error_Label saying why.
    void Save() {
        QTest::mouseClick(Form->Save_Button, Qt::LeftButton);
    }

    // Path is built from ConfigDir, so ConfigDir must stay declared first. The folder and
    // everything saved in it are deleted when the fixture is destroyed.
    QTemporaryDir ConfigDir;
    std::string Path = ConfigDir.path().toStdString() + "/kelvara/kelvara.conf";
    TSettings_Form* Form = nullptr;
};

// The test expects trigger() to open the form modally and to return only once the form closes. The
// zero-delay timer fires inside that modal loop, records that the form is visible and modal, and
// closes it so that trigger() can return. Hiding the form first keeps SetUp's show out of the
// result.
TEST_F(SettingsWindow, TheMainWindowOpensItFromItsContextMenuAndCtrlComma) {
    Form->hide();
    EXPECT_EQ(Main->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(Main->actions().contains(Main->Settings_Action));
    EXPECT_EQ(Main->Settings_Action->text(), "Settings...");
    EXPECT_EQ(Main->Settings_Action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    bool Shown = false;
    QTimer::singleShot(0, [&] {
        Shown = Settings_Form->isVisible() && Settings_Form->isModal();
        Settings_Form->close();
    });
    Main->Settings_Action->trigger();
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Settings_Form->windowTitle(), "Settings");
}

// The first fetch reaches lists/. The new server is typed with a space on each side, and the file
// holds it trimmed. The keys are written under [General] in the order ListServer, ClubSite, Proxy,
// and the very next fetch already reads other/ without a restart.
TEST_F(SettingsWindow, SavingWritesTheFileAndTheNextDownloadGoesToTheNewServer) {
    EXPECT_EQ(FetchedRows(), Lines{"Racer"});
    EXPECT_TRUE(Form->SystemProxy_Radio->isChecked());
    EXPECT_FALSE(Form->ProxyUrl_Edit->isEnabled());
    EXPECT_FALSE(Form->ListServer_Note->isVisible());
    Form->ListServer_Edit->setText(QString::fromStdString(" " + Site->Url("other/") + " "));
    Save();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(FileText(), "[General]\nListServer=" + Site->Url("other/") +
                              "\nClubSite=" + Site->Url("club/") + "\nProxy=system\n");
    EXPECT_EQ(FetchedRows(), Lines{"Other Game"});
    // The next showing starts from what was saved.
    Form->show();
    EXPECT_EQ(Form->ListServer_Edit->text().toStdString(), Site->Url("other/"));
}

// The third argument marks the list server as given by that option, and Load rereads the run
// settings that SetUp had already loaded. The note appears only beside the list server. The typed
// server still reaches the file, yet this run keeps fetching from lists/.
TEST_F(SettingsWindow, AServerSetByAnOptionStaysForTheRunAndTheWindowSaysSo) {
    SetRunSettingsForTesting(Path, Served(), "--list-server");
    Form->Load();
    EXPECT_TRUE(Form->ListServer_Note->isVisible());
    EXPECT_THAT(Form->ListServer_Note->text().toStdString(),
                HasSubstr("This run uses the server given by --list-server"));
    EXPECT_FALSE(Form->ClubSite_Note->isVisible());
    Form->ListServer_Edit->setText(QString::fromStdString(Site->Url("other/")));
    Save();
    EXPECT_THAT(FileText(), HasSubstr("ListServer=" + Site->Url("other/")));
    EXPECT_EQ(FetchedRows(), Lines{"Racer"});
}

// In each case every field but one is valid: an empty List or Club in the table stands for the
// served URL, so the message checked is the one fault's own. Every save must be refused with
// exactly that text while the form stays open, and afterwards no file exists and the run still has
// the served settings.
TEST_F(SettingsWindow, WhatIsWrongIsSaidBeforeAnythingIsSaved) {
    const QString ListUrl = QString::fromStdString(Site->Url("lists/"));
    const QString ClubUrl = QString::fromStdString(Site->Url("club/"));
    struct {
        const char* List;
        const char* Club;
        // This is a pointer to a radio-button member of the form; applied to Form below, it picks
        // which proxy choice each case checks.
        QRadioButton* TSettings_Form::*Proxy;
        const char* Url;
        const char* User;
        const char* Password;
        const char* Said;
    } const Cases[] = {
        {"lists.example/", "", &TSettings_Form::SystemProxy_Radio, "", "", "",
         "List server: \"lists.example/\" is not an absolute http or https URL ending in \"/\": it "
         "has no scheme (http:// or https://)."},
        {"", "http://club/x", &TSettings_Form::NoProxy_Radio, "", "", "",
         "Club site: \"http://club/x\" is not an absolute http or https URL ending in \"/\": it "
         "does not end in \"/\"."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "", "", "",
         "Proxy: give its URL, as http://host:port/."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "https://p:3128/", "", "",
         "Proxy: the proxy URL's scheme is \"https\": only http proxies are spoken to."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "http://p:3128/", "", "secret",
         "Proxy: a password needs a user name."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "http://a@p:3128/", "b", "",
         "Proxy: give the user either in the URL or in its field, not in both."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "http://p:99999/", "", "",
         "Proxy: \"p:99999\" is no host name or address with an optional port: its port "
         "\"99999\" is not a number from 1 to 65535."},
        {"", "", &TSettings_Form::GivenProxy_Radio, "http://::1:3128/", "", "",
         "Proxy: \"::1:3128\" is no host name or address with an optional port: an IPv6 address "
         "goes in brackets, as in http://[::1]:8080/."},
    };
    // Every field is set on each pass, so nothing typed for one case carries into the next.
    for (const auto& C : Cases) {
        Form->ListServer_Edit->setText(*C.List ? C.List : ListUrl);
        Form->ClubSite_Edit->setText(*C.Club ? C.Club : ClubUrl);
        (Form->*C.Proxy)->setChecked(true);
        Form->ProxyUrl_Edit->setText(C.Url);
        Form->ProxyUser_Edit->setText(C.User);
        Form->ProxyPassword_Edit->setText(C.Password);
        Save();
        EXPECT_TRUE(Form->isVisible()) << C.Said;
        EXPECT_TRUE(Form->Error_Label->isVisible()) << C.Said;
        EXPECT_EQ(Form->Error_Label->text().toStdString(), C.Said);
    }
    EXPECT_FALSE(std::filesystem::exists(Path));
    EXPECT_EQ(SavedSettings(), Served());
}

// A proxy given in the window, with a user and password that need escaping: the next download
// asks the proxy for the absolute URL and sends the credentials; the window shows them again in
// their own fields.
TEST_F(SettingsWindow, AGivenProxyWithCredentialsCarriesTheNextDownload) {
    // The proxy waits for the blank line that ends a request's headers and answers with a 200
    // whose Content-Length is the list's size, so a download through it yields the row Proxied.
    TTestServer Proxy;
    const std::string List = "[N64]\r\nProxied=p.htm\r\n";
    Proxy.AddScript({"\r\n\r\n",
                     {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(List.size()) +
                      "\r\n\r\n" + List}});
    Form->GivenProxy_Radio->setChecked(true);
    // The proxy is typed as a bare host and port, with no scheme and no slash, and the save still
    // has to succeed.
    Form->ProxyUrl_Edit->setText(QString::fromStdString("127.0.0.1:" + Proxy.PortText()));
    Form->ProxyUser_Edit->setText("me@club");
    Form->ProxyPassword_Edit->setText("p:w/");
    Save();
    ASSERT_FALSE(Form->isVisible()) << Form->Error_Label->text().toStdString();
    // The saved proxy holds the credentials percent-escaped: "me@club" becomes "me%40club" and
    // "p:w/" becomes "p%3Aw%2F". They are joined by ":" and placed before "@" and the host and
    // port as typed.
    EXPECT_EQ(SavedSettings().Proxy, "me%40club:p%3Aw%2F@127.0.0.1:" + Proxy.PortText());
    EXPECT_EQ(FetchedRows(), Lines{"Proxied"});
    ASSERT_EQ(Proxy.Connections(), 1);
    EXPECT_THAT(Proxy.Received(0),
                StartsWith("GET " + Site->Url("lists/BulletinN64.ini") + " HTTP/1.0\r\n"));
    EXPECT_THAT(Proxy.Received(0), HasSubstr("\r\nProxy-Authorization: Basic bWVAY2x1YjpwOncv\r\n"));

    Form->show();
    EXPECT_TRUE(Form->GivenProxy_Radio->isChecked());
    EXPECT_EQ(Form->ProxyUrl_Edit->text().toStdString(), "127.0.0.1:" + Proxy.PortText());
    EXPECT_EQ(Form->ProxyUser_Edit->text(), "me@club");
    EXPECT_EQ(Form->ProxyPassword_Edit->text(), "p:w/");

    // "None" goes straight to the server again.
    Form->NoProxy_Radio->setChecked(true);
    Save();
    EXPECT_EQ(FetchedRows(), Lines{"Racer"});
    // The count staying at 1 shows that the proxy was bypassed.
    EXPECT_EQ(Proxy.Connections(), 1);
}

// The file is written by hand before Load so that the form starts from it; the save may then
// rewrite only two values, each in place.
TEST_F(SettingsWindow, SavingKeepsEverySettingAndLineTheWindowDoesNotShow) {
    // As another run left it: a window's place and the zoom, an unknown key, a comment, another
    // program's section, blank lines, a line end of Windows.
    const std::string Before =
        "; kept by hand\n"
        "[General]\n"
        "ListServer=" + Site->Url("lists/") + "\n"
        "Proxy = system\r\n"
        "Colour=blue\n"
        "\n"
        "[Windows]\n"
        "CodeBrowser=30,30,650,450\n"
        "Zoom=3\n"
        "# the end\n"
        "[Other]\n"
        "Anything at all\n";
    // The config folder does not exist yet, so it is created before the file is written.
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Before;
    // The run settings get the same window place and zoom that the file holds, so that the
    // settings after the save can be checked to have kept them.
    TSettings Saved = Served();
    Saved.CodeBrowserPlace = "30,30,650,450";
    Saved.Zoom = "3";
    SetRunSettingsForTesting(Path, Saved);
    Form->Load();
    Form->ListServer_Edit->setText(QString::fromStdString(Site->Url("other/")));
    Form->NoProxy_Radio->setChecked(true);
    Save();
    ASSERT_FALSE(Form->isVisible()) << Form->Error_Label->text().toStdString();
    // Only the changed values' lines change; the club site, unchanged and not in the file, stays
    // out of it.
    std::string After = Before;
    // "Proxy = system" is 14 characters long. Its replacement keeps the spaces around "=" and the
    // line's "\r\n", so a changed line keeps its own layout.
    After.replace(After.find(Site->Url("lists/")), Site->Url("lists/").size(), Site->Url("other/"));
    After.replace(After.find("Proxy = system"), 14, "Proxy = none");
    EXPECT_EQ(FileText(), After);
    EXPECT_EQ(SavedSettings().CodeBrowserPlace, "30,30,650,450");
    EXPECT_EQ(SavedSettings().Zoom, "3");
}

// A server and a proxy on the IPv6 loopback, given in brackets, carry the next download.
TEST_F(SettingsWindow, IPv6ServersAndProxiesAreTakenInBrackets) {
    // A throwaway listener shows whether this machine has an IPv6 loopback; it is closed at once,
    // and the test is skipped if it could not be opened.
    uint16_t Unused = 0;
    const int Probe = ListenOnLoopback(TLoopback::V6, 1, &Unused);
    if (Probe < 0) GTEST_SKIP() << "this machine has no IPv6 loopback";
    close(Probe);
    TTestServer Server{TLoopback::V6};
    const std::string List = "[N64]\r\nSix=s.htm\r\n";
    // The same answer is scripted twice because this server is reached twice, first as the list
    // server and then as the proxy.
    const TTestServer::TScript Answer{
        "\r\n\r\n",
        {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(List.size()) + "\r\n\r\n" + List}};
    Server.AddScript(Answer);
    Server.AddScript(Answer);
    const std::string Url = "http://[::1]:" + Server.PortText() + "/lists/";
    Form->ListServer_Edit->setText(QString::fromStdString(Url));
    Save();
    ASSERT_FALSE(Form->isVisible()) << Form->Error_Label->text().toStdString();
    EXPECT_EQ(FetchedRows(), Lines{"Six"});
    ASSERT_EQ(Server.Connections(), 1);
    // When the server is reached directly, the request names only the path.
    EXPECT_THAT(Server.Received(0), StartsWith("GET /lists/BulletinN64.ini HTTP/1.0\r\n"));

    // The same server as the proxy of the served site.
    Form->show();
    Form->ListServer_Edit->setText(QString::fromStdString(Site->Url("lists/")));
    Form->GivenProxy_Radio->setChecked(true);
    // A bracketed proxy with no trailing slash is accepted. The second request, now sent to this
    // server as the proxy, names the served site's full URL.
    Form->ProxyUrl_Edit->setText(QString::fromStdString("http://[::1]:" + Server.PortText()));
    Save();
    ASSERT_FALSE(Form->isVisible()) << Form->Error_Label->text().toStdString();
    EXPECT_EQ(FetchedRows(), Lines{"Six"});
    ASSERT_EQ(Server.Connections(), 2);
    EXPECT_THAT(Server.Received(1),
                StartsWith("GET " + Site->Url("lists/BulletinN64.ini") + " HTTP/1.0\r\n"));
}

}  // namespace
