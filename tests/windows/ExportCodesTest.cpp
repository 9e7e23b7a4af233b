// The codes of the code browser's page: Copy Code, the Export Codes window, and Export All Codes
// over a whole list, against a served site whose pages are the bundled club's.
#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <map>

#include "ServedFixture.h"
#include "app/documents/CodeExport.h"
#include "app/settings/RunSettings.h"
#include "app/settings/Settings.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ExportWindow.h"
#include "app/windows/StatusBar.h"
#include "codes/CheatFormats.h"
#include "codes/PageCodes.h"
#include "support/TestServer.h"

namespace {

std::string ReadFile(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : std::string("<none>");
}

// A bundled Nintendo 64 page, with a master code and codes of one and two lines.
std::string CanyonPage() {
    return ReadFile(KV_SOURCE_DIR "/sample-site/club/n64/canyonmeadowtrials.htm");
}
std::string GlacierPage() {
    return ReadFile(KV_SOURCE_DIR "/sample-site/club/n64/glacierbadgerbrawl.htm");
}
const char* const PlainPage = "<html><body><p>Tips only: jump twice.</p></body></html>\n";

// Two rows of one name with pages of their own, a page without codes, a game without a page.
const char* const N64List =
    "[N64] export test\r\n"
    "Canyon Meadow Trials=canyon.htm\r\n"
    "Plain Tips=plain.htm\r\n"
    "Lost=NONE\r\n"
    "Glacier Badger Brawl=glacier.htm\r\n"
    "Canyon Meadow Trials=canyon2.htm\r\n"
    "\r\n";
enum { Canyon, Plain, Lost, Glacier };

std::vector<TCode> CodesOf(const std::string& Page) {
    return ReadPageCodes(Page, TCodeGrammar::Nintendo64);
}

class ExportCodes : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", N64List);
            WriteSiteFile(Root, "club/n64/canyon.htm", CanyonPage());
            WriteSiteFile(Root, "club/n64/canyon2.htm", CanyonPage());
            WriteSiteFile(Root, "club/n64/glacier.htm", GlacierPage());
            WriteSiteFile(Root, "club/n64/plain.htm", PlainPage);
        });
    }

    // A code browser showing the page of the list's Row.
    static std::unique_ptr<TGameCode_Form> ShowingPage(int Row) {
        auto F = Browser();
        Click(F->List_Button);
        F->ListBox1->setCurrentRow(Row);
        Click(F->View_Button);
        return F;
    }
    static std::string Status(const TGameCode_Form& F) {
        return StatusText(*F.StatusBar1).toStdString();
    }
    // Puts the page's cursor at the start of the first line that holds Text.
    static void CursorOnLine(TGameCode_Form& F, const QString& Text) {
        for (QTextBlock B = F.Memo1->document()->begin(); B.isValid(); B = B.next())
            if (B.text().contains(Text)) {
                QTextCursor At(B);
                F.Memo1->setTextCursor(At);
                return;
            }
        ADD_FAILURE() << "no line holds " << Text.toStdString();
    }
    static std::map<std::string, std::string> FilesIn(const QString& Folder) {
        std::map<std::string, std::string> Files;
        for (const QString& Name : QDir(Folder).entryList(QDir::Files | QDir::Hidden))
            Files[Name.toStdString()] = ReadFile(Folder + "/" + Name);
        return Files;
    }
};

}  // namespace

// The code whose name or one of whose lines the cursor is on, else the first code, goes to the
// clipboard whole, a line per code line.
TEST_F(ExportCodes, CopyCodeCopiesTheCodeAtTheCursor) {
    const std::vector<TCode> Codes = CodesOf(CanyonPage());
    ASSERT_GE(Codes.size(), 3u);
    const auto F = ShowingPage(Canyon);
    ASSERT_TRUE(F->CopyCode_Action->isEnabled());
    EXPECT_EQ(F->CopyCode_Action->shortcut(), QKeySequence("Ctrl+Shift+C"));
    const struct {
        QString Line;  // a line of the page the cursor is put on
        std::string Name;
        QString Clipboard;
    } Cases[] = {
        {"Walk through walls", "Walk through walls", "801DDAD2 C3E8\n8006505E BA87"},
        {"8006E805 7AC5", "Max experience", "800F7A78 62EC\n8006E805 7AC5"},
        {"Always first place", "Always first place", "800E0AEC F7D2"},
        {"Canyon Meadow Trials", Codes.front().Name,
         QString::fromStdString(Codes.front().Lines.front())},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line.toStdString());
        QApplication::clipboard()->clear();
        CursorOnLine(*F, C.Line);
        QTest::keyClick(F->Memo1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), C.Clipboard);
        EXPECT_EQ(Status(*F), "Copied " + C.Name);
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

// The window lists the page's codes all checked, offers the console's formats, and writes only
// the codes left checked, in the chosen format, at the chosen path.
TEST_F(ExportCodes, TheExportWindowWritesTheCheckedCodes) {
    const std::vector<TCode> Codes = CodesOf(CanyonPage());
    ASSERT_GE(Codes.size(), 3u);
    const auto F = ShowingPage(Canyon);
    EXPECT_EQ(F->ExportCodes_Action->shortcut(), QKeySequence("Ctrl+E"));
    const QTemporaryDir Into;
    const QString Path = Into.path() + "/mine.txt";
    std::vector<std::string> Listed, Formats;
    bool AllChecked = true;
    TriggerIntoModal(F->ExportCodes_Action, [&] {
        TExportCodes_Form* W = F->ExportCodes_Form;
        ASSERT_TRUE(W && W->isVisible());
        for (int Row = 0; Row < W->Codes_List->count(); ++Row) {
            Listed.push_back(W->Codes_List->item(Row)->text().toStdString());
            AllChecked = AllChecked && W->Codes_List->item(Row)->checkState() == Qt::Checked;
        }
        for (int I = 0; I < W->Format_Box->count(); ++I)
            Formats.push_back(W->Format_Box->itemText(I).toStdString());
        EXPECT_EQ(W->File_Edit->text(),
                  QDir::home().filePath(QString::fromStdString(
                      CheatFileName("Canyon Meadow Trials", TCheatFormat::RetroArch))));
        W->Codes_List->item(1)->setCheckState(Qt::Unchecked);
        W->Format_Box->setCurrentIndex(W->Format_Box->findText("Text"));
        W->File_Edit->setText(Path);
        QTest::mouseClick(W->Export_Button, Qt::LeftButton);
    });
    std::vector<std::string> Names;
    for (const TCode& Code : Codes) Names.push_back(Code.Name);
    EXPECT_EQ(Listed, Names);
    EXPECT_TRUE(AllChecked);
    EXPECT_EQ(Formats, (std::vector<std::string>{"RetroArch", "Text"}));
    std::vector<TCode> Kept = Codes;
    Kept.erase(Kept.begin() + 1);
    EXPECT_EQ(ReadFile(Path), CheatFile(Kept, TCheatFormat::Text));
    EXPECT_FALSE(F->ExportCodes_Form->isVisible());
    EXPECT_EQ(Status(*F),
              "Exported " + std::to_string(Kept.size()) + " codes to " + Path.toStdString());
    EXPECT_TRUE(ErrorTexts().empty());
}

// With every code unchecked there is nothing to write; Cancel writes nothing.
TEST_F(ExportCodes, NothingCheckedOrCancelWritesNothing) {
    const auto F = ShowingPage(Canyon);
    const QTemporaryDir Into;
    const QString Path = Into.path() + "/none.cht";
    bool ExportEnabled = true;
    TriggerIntoModal(F->ExportCodes_Action, [&] {
        TExportCodes_Form* W = F->ExportCodes_Form;
        W->File_Edit->setText(Path);
        for (int Row = 0; Row < W->Codes_List->count(); ++Row)
            W->Codes_List->item(Row)->setCheckState(Qt::Unchecked);
        ExportEnabled = W->Export_Button->isEnabled();
        QTest::mouseClick(W->Cancel_Button, Qt::LeftButton);
    });
    EXPECT_FALSE(ExportEnabled);
    EXPECT_FALSE(QFile::exists(Path));
    EXPECT_TRUE(FilesIn(Into.path()).empty());
}

// A file that cannot be written is said in a box with the program's name; the window stays, the
// keyboard in the file's field, so that Enter tries again once it is corrected.
TEST_F(ExportCodes, AFileThatCannotBeWrittenKeepsTheWindowAndTheKeyboardOnTheFile) {
    const auto F = ShowingPage(Canyon);
    const QTemporaryDir Into;
    const QString Path = Into.path() + "/mine.cht";
    bool Stayed = false;
    QWidget* Focused = nullptr;
    TriggerIntoModal(F->ExportCodes_Action, [&] {
        TExportCodes_Form* W = F->ExportCodes_Form;
        W->File_Edit->setText(Into.path() + "/no such folder/mine.cht");
        QTest::mouseClick(W->Export_Button, Qt::LeftButton);
        Stayed = W->isVisible();
        Focused = W->focusWidget();
        W->File_Edit->setText(Path);
        QTest::keyClick(W->File_Edit, Qt::Key_Return);
    });
    EXPECT_TRUE(Stayed);
    EXPECT_EQ(Focused, F->ExportCodes_Form->File_Edit);
    EXPECT_TRUE(QFile::exists(Path));
    const std::vector<std::string> Boxes = ErrorTexts();  // each titled "Kelvara Browser"
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_THAT(Boxes[0], testing::HasSubstr("no such folder"));
}

// A page without codes in a known shape says so, and neither Copy nor Export can be had for it;
// the next page with codes brings them back.
TEST_F(ExportCodes, APageWithoutCodesDisablesCopyAndExport) {
    const auto F = ShowingPage(Plain);
    EXPECT_EQ(Status(*F), "No codes found on this page");
    EXPECT_FALSE(F->CopyCode_Action->isEnabled());
    EXPECT_FALSE(F->ExportCodes_Action->isEnabled());
    QApplication::clipboard()->setText("before");
    QTest::keyClick(F->Memo1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    QTest::keyClick(F->Memo1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(F->ExportCodes_Form && F->ExportCodes_Form->isVisible());

    Click(F->Return_Button);
    F->ListBox1->setCurrentRow(Glacier);
    Click(F->View_Button);
    EXPECT_TRUE(F->CopyCode_Action->isEnabled());
    EXPECT_TRUE(F->ExportCodes_Action->isEnabled());
    EXPECT_TRUE(ErrorTexts().empty());
}

// A file per game with codes, in the chosen format; the second game of one name gets " (2)", a
// page without codes and a game without a page get none.
TEST_F(ExportCodes, ExportAllWritesAFilePerGameWithCodes) {
    const QTemporaryDir Into;
    for (const TCheatFormat Format : {TCheatFormat::RetroArch, TCheatFormat::Text}) {
        SCOPED_TRACE(static_cast<int>(Format));
        const QString Folder = Into.path() + "/" + QString::number(static_cast<int>(Format));
        ASSERT_TRUE(QDir().mkpath(Folder));
        auto F = Browser();
        int Asked = 0;
        F->OnAskExportTarget = [&](QString& Chosen, TCheatFormat& ChosenFormat) {
            ++Asked;
            Chosen = Folder;
            ChosenFormat = Format;
            return true;
        };
        Click(F->List_Button);
        F->ExportAll_Action->trigger();
        EXPECT_EQ(Asked, 1);
        const std::string Canyon = CheatFileName("Canyon Meadow Trials", Format);
        const size_t Dot = Canyon.rfind('.');
        const std::map<std::string, std::string> Expected = {
            {Canyon, CheatFile(CodesOf(CanyonPage()), Format)},
            {Canyon.substr(0, Dot) + " (2)" + Canyon.substr(Dot),
             CheatFile(CodesOf(CanyonPage()), Format)},
            {CheatFileName("Glacier Badger Brawl", Format),
             CheatFile(CodesOf(GlacierPage()), Format)},
        };
        EXPECT_EQ(FilesIn(Folder), Expected);
        const size_t CodeCount = 2 * CodesOf(CanyonPage()).size() + CodesOf(GlacierPage()).size();
        EXPECT_EQ(Status(*F), "Exported " + std::to_string(CodeCount) + " codes of 3 games to 3 files in " +
                                  Folder.toStdString() + "; 1 without codes; 0 failed");
        EXPECT_TRUE(F->View_Button->isEnabled());
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

// Export All proposes the folder it wrote into last, kept in the settings file while it is there,
// else one in the user's documents folder: never the working folder, which a script may remove.
TEST_F(ExportCodes, ExportAllProposesTheLastFolderElseOneInTheDocuments) {
    const QTemporaryDir Home;
    const QByteArray OldHome = qgetenv("HOME"), OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toLocal8Bit());
    const std::string SettingsPath = Home.path().toStdString() + "/kelvara.conf";
    SetRunSettingsForTesting(SettingsPath, {}, "--list-server", "--club-site");
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(Documents.startsWith(Home.path()));
    const QString Chosen = Home.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(Chosen));

    std::vector<QString> Proposed;
    auto F = Browser();
    F->OnAskExportTarget = [&](QString& Folder, TCheatFormat&) {
        Proposed.push_back(Folder);
        EXPECT_TRUE(QFileInfo(Folder).isDir()) << Folder.toStdString();
        if (Proposed.size() == 1) Folder = Chosen;  // later ones take what is proposed
        return true;
    };
    const auto Remembered = [&] {
        std::vector<std::string> Problems;
        const std::string Folder = ReadSettingsFile(SettingsPath, Problems).ExportFolder;
        EXPECT_TRUE(Problems.empty());
        return QString::fromStdString(Folder);
    };
    Click(F->List_Button);
    F->ExportAll_Action->trigger();
    EXPECT_EQ(Remembered(), Chosen);
    EXPECT_THAT(Status(*F), testing::HasSubstr(" files in " + Chosen.toStdString() + "; "));
    F->ExportAll_Action->trigger();
    ASSERT_TRUE(QDir(Chosen).removeRecursively());
    F->ExportAll_Action->trigger();  // gone: the documents' folder again

    const QString InDocuments = Documents + "/Kelvara codes";
    EXPECT_EQ(Proposed, (std::vector<QString>{InDocuments, Chosen, InDocuments}));
    EXPECT_EQ(Remembered(), InDocuments);
    EXPECT_EQ(QDir(InDocuments).entryList(QDir::Files).size(), 3);
    SetRunSettingsForTesting("", {});
    qputenv("HOME", OldHome);
    qputenv("XDG_CONFIG_HOME", OldConfig);
    EXPECT_TRUE(ErrorTexts().empty());
}

// The folder is kept in a section of its own, written once it holds one; only an absolute path is
// taken.
TEST(ExportFolder, TheSettingsFilesExportSection) {
    TSettings S;
    EXPECT_EQ(SettingsText(S).find("[Export]"), std::string::npos);
    S.ExportFolder = "/home/ann/Kelvara codes";
    const std::string Text = SettingsText(S);
    EXPECT_THAT(Text, testing::EndsWith("\n[Export]\nFolder=/home/ann/Kelvara codes\n"));
    std::vector<std::string> Problems;
    EXPECT_EQ(ReadSettingsText(Text, "f.conf", Problems), S);
    EXPECT_TRUE(Problems.empty());
    EXPECT_EQ(ReadSettingsText("[Export]\nFolder=codes\nPlace=x\n", "f.conf", Problems).ExportFolder, "");
    EXPECT_EQ(Problems, (std::vector<std::string>{
                            "f.conf:2: Folder: \"codes\" is no absolute folder path; the built-in value is used",
                            "f.conf:3: unknown key \"Place\" (the keys are Folder)"}));
}

TEST(ExportFolder, ProposedFolder) {
    const QTemporaryDir Dir;
    EXPECT_EQ(ProposedExportFolder(Dir.path().toStdString(), "/docs"), Dir.path());
    EXPECT_EQ(ProposedExportFolder(Dir.path().toStdString() + "/gone", "/docs"), "/docs/Kelvara codes");
    EXPECT_EQ(ProposedExportFolder("", "/docs"), "/docs/Kelvara codes");
    EXPECT_EQ(ProposedExportFolder("", ""), QDir::home().filePath("Kelvara codes"));
}

// Declining the question writes nothing and fetches nothing.
TEST_F(ExportCodes, ExportAllDeclinedDoesNothing) {
    auto F = Browser();
    F->OnAskExportTarget = [](QString&, TCheatFormat&) { return false; };
    Click(F->List_Button);
    const std::string Before = Status(*F);
    F->ExportAll_Action->trigger();
    EXPECT_EQ(Status(*F), Before);
    EXPECT_TRUE(QDir(Cache.path()).entryList({"*.copy"}, QDir::Files).size() == 1)
        << "only the list's copy";
}

// Escape during Export All stops every page under way: files are written only for the pages
// counted as done, and the window stays usable.
TEST_F(ExportCodes, EscapeCancelsExportAll) {
    const auto Server = SlowPagesServer(50, CanyonPage());
    const QTemporaryDir Into;
    auto F = Browser();
    F->OnAskExportTarget = [&](QString& Folder, TCheatFormat& Format) {
        Folder = Into.path();
        Format = TCheatFormat::RetroArch;
        return true;
    };
    Click(F->List_Button);
    ASSERT_EQ(F->ListBox1->count(), 50);
    int AtEscape = 0;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        int Count = 0;
        if (AtEscape == 0 &&
            std::sscanf(Status(*F).c_str(), "Exporting codes: %d of 50", &Count) == 1 &&
            Count >= 10) {
            AtEscape = Count;
            QTest::keyClick(F.get(), Qt::Key_Escape);
        }
    });
    Watch.start(0);
    F->ExportAll_Action->trigger();
    Watch.stop();
    ASSERT_GE(AtEscape, 10);
    ASSERT_LT(AtEscape, 50);
    const int Done = AtEscape - 1;
    EXPECT_EQ(Status(*F), "Export cancelled after " + std::to_string(Done) + " of 50 pages");
    EXPECT_EQ(static_cast<int>(FilesIn(Into.path()).size()), Done);
    EXPECT_FALSE(Main->Downloads.Fetching());
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(F->View_Button->isEnabled());
    EXPECT_TRUE(ErrorTexts().empty());
}
