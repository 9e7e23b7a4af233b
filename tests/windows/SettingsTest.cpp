#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <sstream>

#include "app/settings/BaseUrls.h"
#include "app/settings/RunSettings.h"
#include "app/settings/Settings.h"
#include "app/settings/StartOptions.h"
#include "app/windows/Application.h"
#include "app/windows/MainForm.h"
#include "core/Exception.h"
#include "platform/Windows.h"
#include "support/RecordingDesktop.h"

namespace {
using testing::ElementsAre;
using testing::HasSubstr;

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

struct SettingsFixture : testing::Test {
    void TearDown() override {
        SetRunSettingsForTesting("", {});
        SetBaseUrls("", "");
    }
    // Starts the run's settings as the program does, from a command line and an environment.
    void Start(QStringList Arguments, const QStringList& Environment = {}) {
        QProcessEnvironment Env;
        for (const QString& Pair : Environment)
            Env.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
        Arguments.prepend("kelvara");
        const TStartOptions Options = ReadStartOptions(Arguments, Env);
        ASSERT_TRUE(Options.Start) << Options.Error;
        StartRunSettings(Options, Path);
    }
    QTemporaryDir Dir;
    std::string Path = Dir.path().toStdString() + "/kelvara/kelvara.conf";
};

TEST(SettingsFile, ItsPlaceFollowsTheXdgRules) {
    QProcessEnvironment Env;
    Env.insert("HOME", "/home/m");
    EXPECT_EQ(SettingsFilePath(Env), "/home/m/.config/kelvara/kelvara.conf");
    Env.insert("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(SettingsFilePath(Env), "/home/m/.config/kelvara/kelvara.conf");
    Env.insert("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(SettingsFilePath(Env), "/cfg/kelvara/kelvara.conf");
}

TEST_F(SettingsFixture, ServersComeFromTheCommandLineThenTheEnvironmentThenTheFile) {
    WriteFile(Path, "[General]\nListServer=http://file/l/\nClubSite=http://file/c/\n");
    struct {
        QStringList Arguments, Environment;
        std::string List, Club, ListBy, ClubBy;
    } const Cases[] = {
        {{}, {}, "http://file/l/", "http://file/c/", "", ""},
        {{},
         {"KELVARA_LIST_SERVER=http://env/l/"},
         "http://env/l/",
         "http://file/c/",
         "KELVARA_LIST_SERVER",
         ""},
        {{"--club-site", "http://cmd/c/"},
         {"KELVARA_CLUB_SITE=http://env/c/", "KELVARA_LIST_SERVER=http://env/l/"},
         "http://env/l/",
         "http://cmd/c/",
         "KELVARA_LIST_SERVER",
         "--club-site"},
    };
    for (const auto& C : Cases) {
        Start(C.Arguments, C.Environment);
        EXPECT_EQ(ListServerBaseUrl(), C.List);
        EXPECT_EQ(ClubSiteBaseUrl(), C.Club);
        EXPECT_EQ(ListServerOverriddenBy(), C.ListBy);
        EXPECT_EQ(ClubSiteOverriddenBy(), C.ClubBy);
        EXPECT_EQ(SavedSettings().ListServer, "http://file/l/");
    }
    // Without a file, or with an empty value, the built-in URLs.
    WriteFile(Path, "[General]\nListServer=\n");
    Start({});
    EXPECT_EQ(ListServerBaseUrl(), BuiltInListServerBaseUrl());
    EXPECT_EQ(ClubSiteBaseUrl(), BuiltInClubSiteBaseUrl());
    std::filesystem::remove(Path);
    Start({});
    EXPECT_EQ(SavedSettings(), TSettings());
    EXPECT_EQ(TakeSettingsProblems(), "");
}

TEST_F(SettingsFixture, SavingAppliesToTheRunExceptWhereAnOptionOrVariableOverrides) {
    Start({"--list-server", "http://cmd/l/"});
    SaveSettings({"http://saved/l/", "http://saved/c/", "none"});
    EXPECT_EQ(ListServerBaseUrl(), "http://cmd/l/");
    EXPECT_EQ(ClubSiteBaseUrl(), "http://saved/c/");
    // The next run without the option takes the saved server.
    Start({});
    EXPECT_EQ(ListServerBaseUrl(), "http://saved/l/");
    EXPECT_EQ(SavedSettings().Proxy, "none");
}

TEST_F(SettingsFixture, TheFileIsWrittenWholeOwnerOnlyAndReadBack) {
    const TSettings S{"https://lists.example:8443/l/", "http://club.example/",
                      "http://me%40club:p%3Ass@proxy:3128/"};
    WriteSettingsFile(Path, S);
    EXPECT_EQ(ReadFile(Path), "[General]\nListServer=https://lists.example:8443/l/\n"
                              "ClubSite=http://club.example/\n"
                              "Proxy=http://me%40club:p%3Ass@proxy:3128/\n");
    struct stat Info {};
    ASSERT_EQ(stat(Path.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    std::vector<std::string> Problems;
    EXPECT_EQ(ReadSettingsFile(Path, Problems), S);
    EXPECT_THAT(Problems, ElementsAre());
    // Written again: only the file itself is left in its folder, no temporary one.
    WriteSettingsFile(Path, TSettings{});
    EXPECT_EQ(ReadFile(Path), "[General]\nListServer=\nClubSite=\nProxy=system\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path().toStdString() +
                                                                "/kelvara"),
                            {}),
              1);
}

TEST_F(SettingsFixture, ALinkPlantedAtTheFilesNameIsReplacedNotFollowed) {
    const std::string Victim = Dir.path().toStdString() + "/victim";
    WriteFile(Victim, "keep me");
    std::filesystem::create_directories(Dir.path().toStdString() + "/kelvara");
    std::filesystem::create_symlink(Victim, Path);
    WriteSettingsFile(Path, TSettings{});
    EXPECT_EQ(ReadFile(Victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(Path));
    // What the name showed is kept, as the reader took it: saving changes only our values.
    WriteSettingsFile(Path, {"http://l/", "", "system"});
    EXPECT_EQ(ReadFile(Path), "keep me\nListServer=http://l/\n");
    EXPECT_EQ(ReadFile(Victim), "keep me");
}

TEST_F(SettingsFixture, AFileThatCannotBeWrittenIsAnErrorAndTheRunKeepsItsSettings) {
    Start({});
    std::filesystem::create_directories(Path);  // a folder where the file would go
    try {
        SaveSettings({"http://new/", "", "system"});
        ADD_FAILURE() << "saved over a folder";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot save the settings to " + Path + ": Is a directory");
    }
    EXPECT_EQ(SavedSettings(), TSettings());
    EXPECT_EQ(ListServerBaseUrl(), BuiltInListServerBaseUrl());
    // The new file written beside it is gone again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path().toStdString() +
                                                                "/kelvara"),
                            {}),
              1);
}

TEST(SettingsText, EachDamagedLineIsNamedAndItsKeyKeepsItsDefault) {
    struct {
        std::string Text;
        TSettings Expected;
        std::vector<std::string> Problems;
    } const Cases[] = {
        {"; a comment\n# another\n\n  [General]  \r\n ListServer = http://l/ \r\nProxy=none\n",
         {"http://l/", "", "none"},
         {}},
        {"ClubSite=http://c/\n[Other]\nAnything at all\n[General]\nProxy=none\n",
         {"", "http://c/", "none"},
         {}},
        {"[General]\nListServer=ftp://l/\nClubSite=http://c/\n",
         {"", "http://c/", "system"},
         {"f.conf:2: ListServer: \"ftp://l/\" is not an absolute http or https URL ending in "
          "\"/\": its scheme \"ftp\" is neither http nor https; the built-in value is used"}},
        {"[General\nListServer\nlistserver=http://l/\nProxy=socks5://p/\n",
         {},
         {"f.conf:1: \"[General\" is no section header",
          "f.conf:2: \"ListServer\" is no setting (KEY=VALUE)",
          "f.conf:3: unknown key \"listserver\" (the keys are ListServer, ClubSite and Proxy)",
          "f.conf:4: Proxy: the proxy URL's scheme is \"socks5\": only http proxies are spoken "
          "to; the built-in value is used"}},
        {"Proxy=none\nProxy=system\nClubSite=http://c/\x01x/\n",
         {"", "", "none"},
         {"f.conf:2: Proxy is given a second time (first on line 1)",
          "f.conf:3: ClubSite: \"http://c/\\x01x/\" is not an absolute http or https URL ending "
          "in \"/\": it holds a space or a control character; the built-in value is used"}},
        {std::string("\0\xff\n", 3), {}, {"f.conf:1: \"\\x00\xff\" is no setting (KEY=VALUE)"}},
    };
    for (const auto& C : Cases) {
        std::vector<std::string> Problems;
        EXPECT_EQ(ReadSettingsText(C.Text, "f.conf", Problems), C.Expected) << C.Text;
        EXPECT_EQ(Problems, C.Problems) << C.Text;
    }
}

TEST_F(SettingsFixture, ADamagedFileIsReportedOnceOnStandardErrorAndInABoxAndLeftAsItIs) {
    const std::string Damaged = "[General]\nListServer=http://good/\nClubSite=club\n\x7f";
    WriteFile(Path, Damaged);
    testing::internal::CaptureStderr();
    Start({});
    const std::string Said = testing::internal::GetCapturedStderr();
    const std::string Expected = "The settings file could not be read whole:\n" + Path +
                                 ":3: ClubSite: \"club\" is not an absolute http or https URL "
                                 "ending in \"/\": it has no scheme (http:// or https://); the "
                                 "built-in value is used\n" +
                                 Path + ":4: \"\\x7F\" is no setting (KEY=VALUE)\n";
    EXPECT_EQ(Said, Expected);
    EXPECT_EQ(ListServerBaseUrl(), "http://good/");
    EXPECT_EQ(ClubSiteBaseUrl(), BuiltInClubSiteBaseUrl());

    TRecordingDesktop Desktop;
    QTemporaryDir WorkDir;
    const QString Previous = QDir::currentPath();
    QDir::setCurrent(WorkDir.path());
    {
        TMain_Form Main;
        Main.show();
        for (int I = 0; I < 5; ++I) ProcessMessages();
        Main.hide();
        Main.show();
        for (int I = 0; I < 5; ++I) ProcessMessages();
        ASSERT_EQ(Desktop.Boxes.size(), 1u);
        EXPECT_EQ(Desktop.Boxes[0].Text, Expected);
        EXPECT_EQ(Desktop.Boxes[0].Caption, "Kelvara Browser");
        DestroyApplicationWindows();
    }
    QDir::setCurrent(Previous);
    EXPECT_EQ(ReadFile(Path), Damaged);
}

TEST_F(SettingsFixture, AFileTooLongToBeOursIsNotRead) {
    WriteFile(Path, "[General]\nListServer=http://l/\n" + std::string(70000, ';'));
    testing::internal::CaptureStderr();
    Start({});
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr(Path + ": longer than 64 KiB, so no settings file: not read"));
    EXPECT_EQ(SavedSettings(), TSettings());
}

// Whatever stands at the file's name, reading it never blocks and never reads more than a
// settings file can hold; what is no regular file is named and the built-in settings are used.
TEST_F(SettingsFixture, OnlyARegularFileIsReadAndNothingBlocks) {
    namespace fs = std::filesystem;
    const std::string Real = Dir.path().toStdString() + "/dotfiles/kelvara.conf";
    WriteFile(Real, "[General]\nListServer=http://linked/\n");
    const struct {
        const char* What;
        std::function<void()> Make;
        TSettings Expected;
        std::string Problem;  // after the path
    } Cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0); }, {},
         ": cannot be read: it is a FIFO, not a file"},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(mkfifo((Path + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(Path + ".fifo", Path);
         },
         {}, ": cannot be read: it is a FIFO, not a file"},
        {"a link to a regular file", [&] { fs::create_symlink(Real, Path); },
         {"http://linked/", "", "system"}, ""},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", Path); }, {},
         ": cannot be read: it is a device, not a file"},
        {"a folder", [&] { fs::create_directory(Path); }, {}, ": cannot be read: Is a directory"},
        {"a file of 64 KiB and a byte",
         [&] { WriteFile(Path, "ListServer=http://l/\n" + std::string(65536 - 21 + 1, ';')); },
         {}, ": longer than 64 KiB, so no settings file: not read"},
        {"a file of 64 KiB",
         [&] { WriteFile(Path, "ListServer=http://l/\n" + std::string(65536 - 21, ';')); },
         {"http://l/", "", "system"}, ""},
        {"a UTF-8 byte-order mark",
         [&] { WriteFile(Path, "\xEF\xBB\xBFListServer=http://bom/\r\n[Windows]\r\nZoom=2\r\n"); },
         {"http://bom/", "", "system", "", "", "2"}, ""},
        {"a byte-order mark before the first section",
         [&] { WriteFile(Path, "\xEF\xBB\xBF[General]\nClubSite=http://c/\n"); },
         {"", "http://c/", "system"}, ""},
    };
    for (const auto& C : Cases) {
        fs::remove_all(fs::path(Path).parent_path());
        fs::create_directories(fs::path(Path).parent_path());
        C.Make();
        std::vector<std::string> Problems;
        auto Reading = std::async(std::launch::async, [&] { return ReadSettingsFile(Path, Problems); });
        if (Reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked reader go before failing.
            close(open(Path.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << C.What << ": the reading blocked";
        }
        EXPECT_EQ(Reading.get(), C.Expected) << C.What;
        EXPECT_EQ(Problems, C.Problem.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{Path + C.Problem})
            << C.What;
    }
}

// Saving never replaces what could not be read: a FIFO stays, and so does a file too long.
TEST_F(SettingsFixture, AFileThatCouldNotBeReadIsNotSavedOver) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
    try {
        WriteSettingsFile(Path, {"http://new/", "", "system"});
        ADD_FAILURE() << "saved over a FIFO";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  "Cannot save the settings to " + Path + ": it is a FIFO, not a file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(Path));
    std::filesystem::remove(Path);
    const std::string Long = "[General]\nListServer=http://l/\n" + std::string(70000, ';');
    WriteFile(Path, Long);
    EXPECT_THROW(WriteSettingsFile(Path, TSettings{}), Exception);
    EXPECT_EQ(ReadFile(Path), Long);
}

TEST(SettingsText, SavingChangesOnlyTheLinesOfTheChangedValues) {
    const TSettings Before{"http://l/", "", "system", "1,2,300,400", "", ""};
    TSettings After = Before;
    After.ListServer = "http://new/";
    After.Zoom = "2";
    struct {
        const char* What;
        std::string Text, Expected;
    } const Cases[] = {
        {"every other line as it was, the new key at the end of its section",
         "\xEF\xBB\xBF; mine\r\n[General]\r\n  ListServer = http://l/  \r\nColour=blue\r\n\r\n"
         "[Windows]\r\nCodeBrowser=1,2,300,400\r\n; after\r\n[Other]\r\nZoom=7\r\n",
         "\xEF\xBB\xBF; mine\r\n[General]\r\n  ListServer = http://new/\r\nColour=blue\r\n\r\n"
         "[Windows]\r\nCodeBrowser=1,2,300,400\r\nZoom=2\r\n; after\r\n[Other]\r\nZoom=7\r\n"},
        {"a missing section comes at the end; keys before any section are General's",
         "ListServer=http://l/\nListServer=http://second/\n[Other]\nx",
         "ListServer=http://new/\nListServer=http://second/\n[Other]\nx\n[Windows]\nZoom=2\n"},
        {"a value another run saved meanwhile stays",
         "[General]\nProxy=none\nListServer=http://l/\n[Windows]\nCodeBrowser=9,9,500,500\n"
         "Zoom=bad",
         "[General]\nProxy=none\nListServer=http://new/\n[Windows]\nCodeBrowser=9,9,500,500\n"
         "Zoom=2"},
        {"a section's last line without its end", "[Windows]\nCodeBrowser=1,2,300,400",
         "[Windows]\nCodeBrowser=1,2,300,400\nZoom=2\n[General]\nListServer=http://new/\n"},
        {"an empty file", "", "[General]\nListServer=http://new/\n[Windows]\nZoom=2\n"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(UpdatedSettingsText(C.Text, After, Before), C.Expected) << C.What;
        std::vector<std::string> Problems;
        const TSettings Read = ReadSettingsText(C.Expected, "f.conf", Problems);
        EXPECT_EQ(Read.ListServer, "http://new/") << C.What;
        EXPECT_EQ(Read.Zoom, "2") << C.What;
    }
    // Without what was saved before, every key is set where it stands.
    EXPECT_EQ(UpdatedSettingsText("#\nProxy=none\n[Windows]\nZoom=1\n", TSettings{}, std::nullopt),
              "#\nProxy=system\n[Windows]\nZoom=\n");
}

}  // namespace
