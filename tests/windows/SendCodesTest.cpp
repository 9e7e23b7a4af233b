// Send Codes to Emulator from the code browser: a player's RetroArch home made by the test, the
// bundled club site served, a page's codes or a list's sent to the files the player confirms.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "ServedFixture.h"
#include "app/emulators/SendReport.h"
#include "app/windows/CodeChecks.h"
#include "app/windows/ListFilter.h"
#include "app/windows/SendCodesWindow.h"
#include "app/windows/StatusBar.h"
#include "codes/PageCodes.h"
#include "emulators/DuckStationFixture.h"
#include "emulators/RetroArchHome.h"

using testing::HasSubstr;
using testing::Not;

namespace {

const char* const Game = "Canyon Meadow Trials";

// A RetroArch of the player's: its configuration where RetroArch looks, a Nintendo 64 playlist
// with the game's content under a title with its region, a near title and content whose core is
// left to RetroArch, and two cores of the console installed.
void MakeRetroArch(const TRetroArchHome& Home, const std::string& ConfigAt,
                   const std::vector<std::string>& Titles = {"Canyon Meadow Trials (USA)",
                                                             "Canyon Meadow Rescue (Europe)"}) {
    Home.Write(ConfigAt, "cheat_database_path = \"" + Home.Path("ra/cheats") +
                             "\"\nplaylist_directory = \"" + Home.Path("ra/playlists") +
                             "\"\nlibretro_directory = \"" + Home.Path("ra/cores") +
                             "\"\nlibretro_info_path = \"" + Home.Path("ra/info") + "\"\n");
    std::string Items;
    for (const std::string& Title : Titles)
        Items += std::string(Items.empty() ? "" : ", ") + "{\"path\": \"" +
                 Home.Path("roms/" + Title + ".z64") + "\", \"label\": \"" + Title +
                 "\", \"core_path\": \"DETECT\", \"core_name\": \"DETECT\", \"crc32\": \"\", "
                 "\"db_name\": \"Nintendo - Nintendo 64.lpl\"}";
    Home.Write("ra/playlists/Nintendo - Nintendo 64.lpl",
               "{\"version\": \"1.5\", \"items\": [" + Items + "]}\n");
    Home.Write("ra/info/mupen64plus_next_libretro.info",
               "corename = \"Mupen64Plus-Next\"\ndatabase = \"Nintendo - Nintendo 64\"\n");
    Home.Write("ra/cores/mupen64plus_next_libretro.so", "");
    Home.Write("ra/info/parallel_n64_libretro.info",
               "corename = \"ParaLLEl N64\"\ndatabase = \"Nintendo - Nintendo 64\"\n");
    Home.Write("ra/cores/parallel_n64_libretro.so", "");
}

// The cheat files RetroArch applies by itself to the content Base, and the system folder's copy.
std::vector<std::string> CheatFiles(const TRetroArchHome& Home, const std::string& Base) {
    std::vector<std::string> Files;
    for (const char* Folder : {"Mupen64Plus-Next", "ParaLLEl N64", "Nintendo - Nintendo 64"})
        Files.push_back(Home.Path("ra/cheats/" + std::string(Folder) + "/" + Base + ".cht"));
    return Files;
}

struct TShownFile {
    std::string Title, Path;
    bool Checked;
    bool operator==(const TShownFile&) const = default;
};

class SendCodes : public TServedFixture {
protected:
    static void SetUpTestSuite() { ServeFolder(KV_SOURCE_DIR "/sample-site"); }

    // The window finds the player's folders from the environment, here the test's home.
    void SetUp() override {
        TServedFixture::SetUp();
        for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            Old.push_back(qgetenv(Name));
            qunsetenv(Name);
        }
        qputenv("HOME", QByteArray::fromStdString(Home.Path(".")));
    }
    void TearDown() override {
        size_t K = 0;
        for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            if (const QByteArray& Value = Old[K++]; Value.isNull())
                qunsetenv(Name);
            else
                qputenv(Name, Value);
        TServedFixture::TearDown();
    }

    static std::unique_ptr<TGameCode_Form> ShowingGame(int Row = 0) {
        auto F = Browser();
        Click(F->List_Button);
        F->ListBox1->setCurrentRow(Row);
        Click(F->View_Button);
        return F;
    }
    // The files the window shows for its Game'th game.
    static std::vector<TShownFile> Shown(const TSendCodes_Form& W, int Game) {
        std::vector<TShownFile> Files;
        const QTreeWidgetItem* Item = W.Games_Tree->topLevelItem(Game);
        for (int Child = 0; Item && Child < Item->childCount(); ++Child) {
            const QTreeWidgetItem& File = *Item->child(Child);
            Files.push_back({File.text(0).toStdString(), File.text(1).toStdString(),
                             File.checkState(0) == Qt::Checked});
        }
        return Files;
    }
    std::string Status(const TGameCode_Form& F) const {
        return StatusText(*F.StatusBar1).toStdString();
    }

    TRetroArchHome Home;
    std::vector<QByteArray> Old;
};

}  // namespace

// The exact title comes checked, the near one unchecked; a file added comes checked. Send
// writes the codes left checked for each core and the system folder, for the checked files only,
// turned on when asked, and the status and the box name every file written.
TEST_F(SendCodes, APagesCheckedCodesGoToTheConfirmedFiles) {
    MakeRetroArch(Home, ".config/retroarch/retroarch.cfg");
    const std::vector<TCode> Codes = ReadPageCodes(
        ReadTestFile(KV_SOURCE_DIR "/sample-site/club/n64/canyonmeadowtrials.htm"),
        TCodeGrammar::Nintendo64);
    ASSERT_GE(Codes.size(), 3u);
    const auto F = ShowingGame();
    ASSERT_EQ(F->ListBox1->Text(0).toStdString(), Game);
    ASSERT_TRUE(F->SendCodes_Action->isEnabled());
    EXPECT_EQ(F->SendCodes_Action->shortcut(), QKeySequence("Ctrl+Shift+E"));
    std::vector<std::string> Emulators;
    std::vector<TShownFile> Files;
    std::string Place;
    bool SendOn = false;
    TriggerIntoModal(F->SendCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        ASSERT_TRUE(W && W->isVisible());
        EXPECT_EQ(W->windowTitle(), "Send Codes to Emulator");
        for (int I = 0; I < W->Emulator_Box->count(); ++I)
            Emulators.push_back(W->Emulator_Box->itemText(I).toStdString());
        ASSERT_EQ(W->Games_Tree->topLevelItemCount(), 1);
        EXPECT_EQ(W->Games_Tree->topLevelItem(0)->text(0).toStdString(), Game);
        EXPECT_EQ(W->Codes_List->count(), static_cast<int>(Codes.size()));
        Files = Shown(*W, 0);
        Place = W->Place_Label->text().toStdString();
        SendOn = W->Send_Button->isEnabled();
        W->OnAskPath = [&](const QString&, bool Folder) {
            EXPECT_FALSE(Folder);
            return QString::fromStdString(Home.Path("roms/mine.z64"));
        };
        W->Games_Tree->setCurrentItem(W->Games_Tree->topLevelItem(0)->child(1));
        QTest::mouseClick(W->AddFile_Button, Qt::LeftButton);
        W->Codes_List->item(1)->setCheckState(Qt::Unchecked);
        W->Enable_Check->setChecked(true);
        QTest::mouseClick(W->Send_Button, Qt::LeftButton);
    });
    EXPECT_EQ(Emulators, std::vector<std::string>{"RetroArch"});
    EXPECT_EQ(Files, (std::vector<TShownFile>{
                         {"Canyon Meadow Trials (USA)", Home.Path("roms/Canyon Meadow Trials (USA).z64"), true},
                         {"Canyon Meadow Rescue (Europe)", Home.Path("roms/Canyon Meadow Rescue (Europe).z64"), false}}));
    EXPECT_EQ(Place, "Codes go into " + Home.Path("ra/cheats"));
    EXPECT_TRUE(SendOn);
    EXPECT_FALSE(F->SendCodes_Form->isVisible());

    std::vector<std::string> Written = CheatFiles(Home, "Canyon Meadow Trials (USA)");
    const std::vector<std::string> Mine = CheatFiles(Home, "mine");
    Written.insert(Written.end(), Mine.begin(), Mine.end());
    for (const std::string& File : Written) {
        SCOPED_TRACE(File);
        const std::string Text = ReadTestFile(File);
        EXPECT_THAT(Text, HasSubstr("\"" + Codes[0].Name + "\""));
        EXPECT_THAT(Text, HasSubstr("\"" + Codes[2].Name + "\""));
        EXPECT_THAT(Text, Not(HasSubstr("\"" + Codes[1].Name + "\"")));
        EXPECT_THAT(Text, Not(HasSubstr("enable = false")));
    }
    EXPECT_FALSE(Home.Exists("ra/cheats/Mupen64Plus-Next/Canyon Meadow Rescue (Europe).cht"));
    EXPECT_EQ(Status(*F), "Sent " + std::to_string(Codes.size() - 1) +
                              " codes of 1 game to RetroArch: 6 files written");
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK);
    EXPECT_EQ(Desktop.Boxes[0].Caption, "Kelvara Browser");
    for (const std::string& File : Written) EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Written: " + File));
}

// A game no title of the player's shares a word with says so, and Send waits for a file the
// player adds, which takes the place of that word.
TEST_F(SendCodes, AGameWithoutAnyTitleWaitsForAFileAdded) {
    MakeRetroArch(Home, ".config/retroarch/retroarch.cfg");
    const auto F = ShowingGame(1);
    ASSERT_EQ(F->ListBox1->Text(1).toStdString(), "Glacier Badger Brawl");
    std::vector<TShownFile> Before, After;
    bool SendBefore = true, SendAfter = false;
    TriggerIntoModal(F->SendCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        Before = Shown(*W, 0);
        SendBefore = W->Send_Button->isEnabled();
        W->OnAskPath = [&](const QString&, bool) { return QString::fromStdString(Home.Path("roms/glacier.z64")); };
        QTest::mouseClick(W->AddFile_Button, Qt::LeftButton);
        After = Shown(*W, 0);
        SendAfter = W->Send_Button->isEnabled();
        W->reject();
    });
    EXPECT_EQ(Before, (std::vector<TShownFile>{{"no content of this title in RetroArch's playlists", "", false}}));
    EXPECT_FALSE(SendBefore);
    EXPECT_EQ(After, (std::vector<TShownFile>{{"glacier", Home.Path("roms/glacier.z64"), true}}));
    EXPECT_TRUE(SendAfter);
}

// With no retroarch.cfg where RetroArch keeps it, the window says why and Send stays off; naming
// the file where it is finds the player's content there.
TEST_F(SendCodes, NoConfigurationIsSaidUntilThePlayerNamesIt) {
    MakeRetroArch(Home, "elsewhere/my.cfg");
    const auto F = ShowingGame();
    std::string Refusal, Said;
    bool SendOn = true, AddOn = true;
    std::vector<TShownFile> Files;
    TriggerIntoModal(F->SendCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        Refusal = W->Sender().Refusal();
        Said = W->Place_Label->text().toStdString();
        SendOn = W->Send_Button->isEnabled();
        AddOn = W->AddFile_Button->isEnabled();
        W->OnAskPath = [&](const QString&, bool) {
            return QString::fromStdString(Home.Path("elsewhere/my.cfg"));
        };
        QTest::mouseClick(W->Place_Button, Qt::LeftButton);
        Files = Shown(*W, 0);
        EXPECT_TRUE(W->Send_Button->isEnabled());
        W->reject();
    });
    EXPECT_THAT(Refusal, HasSubstr(Home.Path("./.config/retroarch/retroarch.cfg")));
    EXPECT_EQ(Said, QString::fromStdString(Refusal)
                        .replace("name it with --retroarch-config", "name it with Browse...")
                        .toStdString());
    EXPECT_THAT(Said, testing::EndsWith("; name it with Browse..."));
    EXPECT_FALSE(SendOn);
    EXPECT_FALSE(AddOn);
    ASSERT_EQ(Files.size(), 2u);
    EXPECT_TRUE(Files[0].Checked);
    EXPECT_FALSE(Home.Exists("ra/cheats"));
    EXPECT_TRUE(Desktop.Boxes.empty());
}

// Send All: every game the list shows with its files; the run reads each page and writes the
// codes of the games with a file checked (a near one once confirmed, Enter sending), and the box
// names the files and each game left out with its reason.
TEST_F(SendCodes, SendAllSendsTheShownGamesToTheirCheckedFiles) {
    MakeRetroArch(Home, ".config/retroarch/retroarch.cfg");
    auto F = Browser();
    Click(F->List_Button);
    F->Filter->Start("canyon");
    ASSERT_EQ(F->ListBox1->count(), 4);
    EXPECT_TRUE(F->ListBox1->actions().contains(F->SendAllCodes_Action));
    std::vector<std::string> Games;
    std::vector<std::vector<TShownFile>> Files;
    std::string NoneShown;
    TriggerIntoModal(F->SendAllCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        QTRY_VERIFY(!W->Matching());
        EXPECT_TRUE(W->Codes_List->isHidden());
        for (int Row = 0; Row < W->Games_Tree->topLevelItemCount(); ++Row) {
            Games.push_back(W->Games_Tree->topLevelItem(Row)->text(0).toStdString());
            Files.push_back(Shown(*W, Row));
        }
        // The player confirms a near title from the keyboard.
        const QList<QTreeWidgetItem*> Near =
            W->Games_Tree->findItems("Canyon Meadow Rescue (Europe)", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_GE(Near.size(), 3);
        ASSERT_EQ(Near[2]->parent()->text(0), "Canyon Yeti Rescue");
        W->Games_Tree->setFocus();
        W->Games_Tree->setCurrentItem(Near[2]);
        QTest::keyClick(W->Games_Tree, Qt::Key_Space);
        QTest::keyClick(W->Games_Tree, Qt::Key_Return);
    });
    ASSERT_EQ(Games, (std::vector<std::string>{"Canyon Meadow Trials", "Canyon Harbor Stadium",
                                               "Canyon Yeti Rescue", "Canyon Badger Rescue"}));
    ASSERT_EQ(Files[0].size(), 2u);
    EXPECT_TRUE(Files[0][0].Checked);
    for (size_t Other = 1; Other < Files.size(); ++Other)
        for (const TShownFile& Near : Files[Other]) EXPECT_FALSE(Near.Checked) << Near.Title;
    // Two games with no file checked: each is left out, the nearest titles named.
    std::vector<std::string> Written = CheatFiles(Home, "Canyon Meadow Trials (USA)");
    const std::vector<std::string> Confirmed = CheatFiles(Home, "Canyon Meadow Rescue (Europe)");
    Written.insert(Written.end(), Confirmed.begin(), Confirmed.end());
    for (const std::string& File : Written) EXPECT_TRUE(QFile::exists(QString::fromStdString(File))) << File;
    EXPECT_THAT(Status(*F), testing::EndsWith("of 2 games to RetroArch: 6 files written; 2 games left out"));
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK | MB_ICONERROR);
    EXPECT_THAT(Desktop.Boxes[0].Text,
                HasSubstr("Left out: Canyon Badger Rescue: no content of this title in RetroArch's "
                          "playlists (nearest: Canyon Meadow"));
    EXPECT_THAT(Desktop.Boxes[0].Text, Not(HasSubstr("Left out: Canyon Yeti Rescue")));
    EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Written: " + CheatFiles(Home, "Canyon Meadow Trials (USA)")[2]));
    EXPECT_TRUE(F->View_Button->isEnabled());
}

// Escape during Send All stops the run as it stops Export All, and the window stays usable.
TEST_F(SendCodes, EscapeCancelsSendAll) {
    MakeRetroArch(Home, ".config/retroarch/retroarch.cfg", {"Game 1 (USA)"});
    const auto Server = SlowPagesServer(20, ReadTestFile(KV_SOURCE_DIR "/sample-site/club/n64/canyonmeadowtrials.htm"));
    auto F = Browser();
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 20);
    int AtEscape = 0;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        int Count = 0;
        if (AtEscape == 0 &&
            std::sscanf(Status(*F).c_str(), "Sending codes: %d of 20", &Count) == 1 && Count >= 3) {
            AtEscape = Count;
            QTest::keyClick(F.get(), Qt::Key_Escape);
        }
    });
    Watch.start(0);
    TriggerIntoModal(F->SendAllCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        QTRY_VERIFY(!W->Matching());
        QTest::mouseClick(W->Send_Button, Qt::LeftButton);
    });
    Watch.stop();
    ASSERT_GE(AtEscape, 3);
    ASSERT_LT(AtEscape, 20);
    EXPECT_EQ(Status(*F), "Sending cancelled after " + std::to_string(AtEscape - 1) + " of 20 pages");
    // What was written before the cancel is still named.
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Written: "));
    EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Game 1 (USA).cht"));
    EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Note: cancelled before every page was read"));
    EXPECT_FALSE(Main->Downloads.Fetching());
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(F->View_Button->isEnabled());
}

// A long report names the first lines and counts the rest; nothing written and nothing left out
// needs no box.
TEST(SendReport, TheBoxTextIsCutWithACountOfTheRest) {
    TSendResult Result;
    EXPECT_EQ(SendReportText(Result, TEmulator::RetroArch, 3), "");
    Result.Unchanged = {"/c/a.cht"};
    EXPECT_EQ(SendReportText(Result, TEmulator::RetroArch, 3), "");
    Result.Games = 1;
    Result.Codes = 2;
    Result.Written = {"/c/b.cht", "/c/c.cht"};
    Result.LeftOut = {"Racer: no content", "Zelda: no content"};
    Result.GamesLeftOut = 2;
    EXPECT_EQ(SendReportText(Result, TEmulator::RetroArch, 3),
              "Sent 2 codes of 1 game to RetroArch: 2 files written, 1 already held them; 2 games "
              "left out\n\nWritten: /c/b.cht\nWritten: /c/c.cht\nAlready held these codes: "
              "/c/a.cht\nand 2 more");
    EXPECT_THAT(SendReportText(Result, TEmulator::RetroArch, 5),
                testing::EndsWith("\nLeft out: Racer: no content\nLeft out: Zelda: no content"));
}

// DuckStation is offered for the Playstation alone. Its data folder named, the disc image of the
// game's title in its game folders comes checked, and Send writes the codes for the disc's serial
// and, turned on, in the game's settings.
TEST_F(SendCodes, APlaystationPageGoesToDuckStationForItsDiscsSerial) {
    Home.Write("discs/files/SYSTEM.CNF", "BOOT = cdrom:\\SLUS_005.94;1\r\nTCB = 4\r\n");
    ASSERT_TRUE(MakeIso(Home.Path("discs/files"), Home.Path("discs/Feral Cipher Frontier (USA).iso")))
        << "xorriso could not make the image";
    Home.Write("data/settings.ini", "[GameList]\nPaths = " + Home.Path("discs") + "\n");
    auto F = Browser(2);
    Click(F->List_Button);
    F->ListBox1->setCurrentRow(0);
    Click(F->View_Button);
    ASSERT_EQ(F->ListBox1->Text(0).toStdString(), "Feral Cipher Frontier");
    ASSERT_FALSE(F->PageCodes.empty());
    std::vector<std::string> Emulators;
    std::string Refusal;
    std::vector<TShownFile> Files;
    TriggerIntoModal(F->SendCodes_Action, [&] {
        TSendCodes_Form* W = F->SendCodes_Form;
        for (int I = 0; I < W->Emulator_Box->count(); ++I)
            Emulators.push_back(W->Emulator_Box->itemText(I).toStdString());
        W->Emulator_Box->setCurrentIndex(1);
        Refusal = W->Place_Label->text().toStdString();
        W->OnAskPath = [&](const QString&, bool Folder) {
            EXPECT_TRUE(Folder);
            return QString::fromStdString(Home.Path("data"));
        };
        QTest::mouseClick(W->Place_Button, Qt::LeftButton);
        Files = Shown(*W, 0);
        W->Enable_Check->setChecked(true);
        QTest::mouseClick(W->Send_Button, Qt::LeftButton);
    });
    EXPECT_EQ(Emulators, (std::vector<std::string>{"RetroArch", "DuckStation"}));
    EXPECT_THAT(Refusal, HasSubstr(".local/share/duckstation"));
    EXPECT_THAT(Refusal, testing::EndsWith("; name it with Browse..."));
    EXPECT_EQ(Files, (std::vector<TShownFile>{{"Feral Cipher Frontier (USA)",
                                               Home.Path("discs/Feral Cipher Frontier (USA).iso"), true}}));
    EXPECT_THAT(Home.Read("data/cheats/SLUS-00594.cht"), HasSubstr(F->PageCodes.front().Name));
    EXPECT_THAT(Home.Read("data/gamesettings/SLUS-00594.ini"), HasSubstr("EnableCheats = true"));
    EXPECT_THAT(Status(*F), HasSubstr("of 1 game to DuckStation: 2 files written"));
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_THAT(Desktop.Boxes[0].Text, HasSubstr("Written: " + Home.Path("data/cheats/SLUS-00594.cht")));
}
