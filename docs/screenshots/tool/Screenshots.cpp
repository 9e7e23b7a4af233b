// Opens each window of the program against a served club site, drives it the way a user would
// and saves what it shows:
//   kv_screenshots OUTPUT-FOLDER LIST-SERVER-URL CLUB-SITE-URL SLOW-LIST-SERVER-URL
//                  SLOW-CLUB-SITE-URL
// The slow servers serve the same site slowly, for pictures taken while downloads run.
// Any error ends the run with its message.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/ListPages.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/About.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ExportWindow.h"
#include "app/windows/ListBox.h"
#include "app/windows/ListFilter.h"
#include "app/windows/MainForm.h"
#include "app/windows/News.h"
#include "app/windows/SearchWindow.h"
#include "app/windows/SendCodesWindow.h"
#include "app/windows/SettingsWindow.h"
#include "core/Streams.h"
#include "platform/QtDesktop.h"
#include "platform/Windows.h"

namespace {
QString OutDir;
std::string ListUrl, ClubUrl, SlowListUrl, SlowClubUrl;

void Settle() {
    for (int I = 0; I < 5; ++I) ProcessMessages();
}

void Save(QWidget& Window, const char* Name) {
    Settle();
    const QString Path = OutDir + "/" + Name;
    if (!Window.grab().save(Path, "PNG"))
        throw std::runtime_error("cannot write " + Path.toStdString());
    std::printf("%s\n", qPrintable(Path));
}

// Grabs Window into Name after DelayMs, while Run (which turns the message loop) runs.
void SaveDuring(QWidget& Window, const char* Name, int DelayMs, const std::function<void()>& Run,
                const std::function<void()>& Then = {}) {
    bool Saved = false;
    QTimer::singleShot(DelayMs, [&] {
        Saved = Window.grab().save(OutDir + "/" + Name, "PNG");
        if (Then) Then();
    });
    Run();
    if (!Saved) throw std::runtime_error(std::string("cannot write ") + Name);
    std::printf("%s\n", qPrintable(OutDir + "/" + Name));
}

// Grabs the part of the screen where Back and the window Front() gives, shown over it by Run,
// stand together into Name after DelayMs; then closes Front(), which ends Run.
void SaveTogether(QWidget& Back, const std::function<QDialog*()>& Front, const char* Name,
                  int DelayMs, const std::function<void()>& Run) {
    bool Saved = false;
    QTimer::singleShot(DelayMs, [&] {
        QDialog* Over = Front();
        if (!Over) return;
        // Lower right of the page, so that the page shows above and beside it.
        Over->move(Back.pos() + QPoint(Back.width() / 3, Back.height() / 3));
        // Without a compositor the screen keeps the window's old place until Back repaints it.
        Back.repaint();
        QEventLoop Drawn;
        QTimer::singleShot(300, &Drawn, &QEventLoop::quit);
        Drawn.exec();
        const QRect Both = Back.frameGeometry().united(Over->frameGeometry());
        Saved = QGuiApplication::primaryScreen()
                    ->grabWindow(0, Both.x(), Both.y(), Both.width(), Both.height())
                    .save(OutDir + "/" + Name, "PNG");
        Over->reject();
    });
    Run();
    if (!Saved) throw std::runtime_error(std::string("cannot write ") + Name);
    std::printf("%s\n", qPrintable(OutDir + "/" + Name));
}

// A player's RetroArch at a fixed place, so that the picture shows the same paths at every run:
// its configuration where XDG_CONFIG_HOME points, and a Nintendo 64 playlist holding the page's
// game under its title with a region, and a near title.
class TPictureRetroArch {
public:
    TPictureRetroArch() : FOldConfig(qgetenv("XDG_CONFIG_HOME")) {
        QDir(Root).removeRecursively();
        for (const char* Folder : {"config/retroarch", "cheats", "playlists", "cores", "info"})
            QDir().mkpath(Root + "/" + Folder);
        Write("config/retroarch/retroarch.cfg",
              "cheat_database_path = \"" + Root + "/cheats\"\nplaylist_directory = \"" + Root +
                  "/playlists\"\nlibretro_directory = \"" + Root +
                  "/cores\"\nlibretro_info_path = \"" + Root + "/info\"\n");
        const auto Item = [](const QString& Title) {
            return "{\"path\": \"/home/player/roms/n64/" + Title +
                   ".z64\", \"label\": \"" + Title +
                   "\", \"core_path\": \"DETECT\", \"core_name\": \"DETECT\"}";
        };
        Write("playlists/Nintendo - Nintendo 64.lpl",
              "{\"version\": \"1.5\", \"items\": [" + Item("Canyon Harbor Stadium (USA)") + ", " +
                  Item("Canyon Harbor Rally (Europe)") + "]}\n");
        qputenv("XDG_CONFIG_HOME", (Root + "/config").toLocal8Bit());
    }
    ~TPictureRetroArch() {
        if (FOldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", FOldConfig);
        QDir(Root).removeRecursively();
    }
    TPictureRetroArch(const TPictureRetroArch&) = delete;
    TPictureRetroArch& operator=(const TPictureRetroArch&) = delete;

private:
    static void Write(const QString& Relative, const QString& Text) {
        QFile File(Root + "/" + Relative);
        if (!File.open(QIODevice::WriteOnly) || File.write(Text.toUtf8()) < 0)
            throw std::runtime_error("cannot write " + File.fileName().toStdString());
    }
    static inline const QString Root = QDir::tempPath() + "/kelvara-pictures-retroarch";
    QByteArray FOldConfig;
};

void Shoot() {
    TMain_Form Main;
    Main.show();
    Save(Main, "main-window.png");

    TGameCode_Form& Codes = *CreateOwnedByApplication(GameCode_Form);
    Codes.ConsoleIndex = 1;
    Codes.show();
    Save(Codes, "code-browser.png");
    Codes.List_ButtonClick();
    Codes.ListBox1->setCurrentRow(2);
    Save(Codes, "code-browser-list.png");
    Codes.View_ButtonClick();
    Save(Codes, "code-browser-page.png");
    // The page's codes to export, in their window over the page.
    SaveTogether(
        Codes, [&] { return Codes.ExportCodes_Form; }, "export-codes.png", 300,
        [&] { Codes.ExportCodesClick(); });
    // The same codes to send to RetroArch, the game's content found and a near title offered.
    {
        const TPictureRetroArch RetroArch;
        QTimer::singleShot(0, [&] {
            Save(*Codes.SendCodes_Form, "send-codes.png");
            Codes.SendCodes_Form->reject();
        });
        Codes.SendCodesClick();
    }
    // Back to the list, filtered as typed.
    Codes.Return_ButtonClick();
    Codes.Filter->Start("orbit tr");
    Save(Codes, "code-browser-filter.png");
    Codes.Filter->Clear();
    Codes.hide();

    // Part of the way through a slow list download: the progress in the status bar.
    Codes.show();
    Settle();
    SetBaseUrlsForTesting(SlowListUrl, ClubUrl);
    SaveDuring(Codes, "code-browser-downloading.png", 400, [&] { Codes.List_ButtonClick(); });
    SetBaseUrlsForTesting(ListUrl, ClubUrl);
    Codes.hide();

    // Working offline: the list from the copy kept a moment ago, the note in the status bar.
    Codes.show();
    Settle();
    Main.Downloads.SetOffline(true);
    Codes.List_ButtonClick();
    Save(Codes, "code-browser-offline.png");
    Main.Downloads.SetOffline(false);

    // All the list's pages saved from a slow site: the progress, then Escape.
    SetBaseUrlsForTesting(SlowListUrl, SlowClubUrl);
    SaveDuring(
        Codes, "code-browser-saving.png", 2500,
        [&] {
            try {
                Codes.SaveAllPagesClick();
            } catch (const EDownloadCancelled&) {
            }
        },
        [&] { Main.Downloads.Cancel(); });
    SetBaseUrlsForTesting(ListUrl, ClubUrl);

    // Search Codes over the first half of the list's pages: the results as typed, the words in
    // bold, and how many pages are not saved yet.
    for (int Line = 1; Line <= Codes.GameFiles->Count() / 2; ++Line)
        if (HasCodePage(Codes.GameFiles->Get(Line)))
            Main.Downloads.Refresh(CodePageUrl("N64", Codes.GameFiles->Get(Line)));
    QTimer::singleShot(0, [&] {
        TSearchCodes_Form& Search = *Codes.SearchCodes_Form;
        Search.Query_Edit->setText("infinite");
        Save(Search, "search-codes.png");
        Search.close();
    });
    Codes.SearchCodesClick();
    // Grown large, a page shown: the page takes the room, the buttons keep to their edges.
    // Maximised: with no window manager under the virtual display to do it, the window is given
    // the screen's whole free area, which is what maximising gives a frameless window.
    Codes.setGeometry(Codes.screen()->availableGeometry());
    Codes.ListBox1->setCurrentRow(2);
    Codes.View_ButtonClick();
    Save(Codes, "code-browser-maximised.png");
    Codes.hide();

    TNewsForm& News = *CreateOwnedByApplication(NewsForm);
    News.show();
    News.Return_ButtonClick();
    Save(News, "news.png");
    News.hide();

    TAbout_Form& About = *CreateOwnedByApplication(About_Form);
    About.show();
    Save(About, "about.png");
    About.hide();

    TSettings_Form& Settings = *CreateOwnedByApplication(Settings_Form);
    Settings.show();
    Save(Settings, "settings.png");
    Settings.hide();

    DestroyApplicationWindows();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    UseQtDesktop();
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT-FOLDER LIST-SERVER-URL CLUB-SITE-URL SLOW-LIST-SERVER-URL "
                     "SLOW-CLUB-SITE-URL\n",
                     argv[0]);
        return 2;
    }
    OutDir = QString::fromLocal8Bit(argv[1]);
    ListUrl = argv[2];
    ClubUrl = argv[3];
    SlowListUrl = argv[4];
    SlowClubUrl = argv[5];
    SetBaseUrlsForTesting(ListUrl, ClubUrl);
    try {
        Shoot();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
