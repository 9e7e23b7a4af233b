// Opens each window of the program against a served club site, drives it the way a user would
// and saves what it shows:  kv_screenshots OUTPUT-FOLDER LIST-SERVER-URL CLUB-SITE-URL
// Any error ends the run with its message.
#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

#include "app/About.h"
#include "app/Application.h"
#include "app/BaseUrls.h"
#include "app/GameCode.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/News.h"
#include "platform/Windows.h"

namespace {
QString OutDir;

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

    DestroyApplicationWindows();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER LIST-SERVER-URL CLUB-SITE-URL\n", argv[0]);
        return 2;
    }
    OutDir = QString::fromLocal8Bit(argv[1]);
    SetBaseUrlsForTesting(argv[2], argv[3]);
    try {
        Shoot();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
