#include <QApplication>
#include <QIcon>

#include "app/cli/CommandLineCheck.h"
#include "app/cli/CommandLineExport.h"
#include "app/cli/CommandLineInstall.h"
#include "app/cli/CommandLineSearch.h"
#include "app/settings/StartOptions.h"
#include "app/windows/Application.h"
#include "app/windows/StartRefusal.h"

// Reads the command line before anything else, then runs the main window until it closes, or the
// export, sending, search or page check the command line asks for, which need no display.
int main(int argc, char** argv) {
    if (const int Status = TakeStartOptions(argc, argv, ShowStartRefusalOnDesktop); Status >= 0) return Status;
    if (const TStartOptions* Export = CommandLineExport()) {
        QCoreApplication App(argc, argv);
        return RunCommandLineExport(*Export);
    }
    if (const TStartOptions* Install = CommandLineInstall()) {
        QCoreApplication App(argc, argv);
        return RunCommandLineInstall(*Install);
    }
    if (const TStartOptions* Search = CommandLineSearch()) {
        QCoreApplication App(argc, argv);
        return RunCommandLineSearch(*Search);
    }
    if (const TStartOptions* Check = CommandLineCheck()) {
        QCoreApplication App(argc, argv);
        return RunCommandLineCheck(*Check);
    }

    QApplication App(argc, argv);
    App.setApplicationVersion(KELVARA_VERSION);
    App.setWindowIcon(QIcon(":/art/icon.png"));
    // Lets the desktop match the windows with the menu entry, its name and its icon.
    QGuiApplication::setDesktopFileName(KELVARA_APP_ID);
    return RunMainWindow();
}
