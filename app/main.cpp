#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/StartOptions.h"

namespace {
int QuitPipe[2] = {-1, -1};

void AskToQuit(int) {
    const int Saved = errno;
    const char Byte = 0;
    [[maybe_unused]] const ssize_t Written = write(QuitPipe[1], &Byte, 1);
    errno = Saved;
}

// The end of a session, a terminal's Ctrl+C or a kill end the run as the close box does, so that
// the run's document folder is removed rather than left behind. A signal only writes to a pipe;
// the message loop does the rest.
void QuitOnTerminationSignals(QApplication& App) {
    if (pipe2(QuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* Notifier = new QSocketNotifier(QuitPipe[0], QSocketNotifier::Read, &App);
    QObject::connect(Notifier, &QSocketNotifier::activated, &App, [] { QApplication::exit(0); });
    struct sigaction Action = {};
    Action.sa_handler = AskToQuit;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(Signal, &Action, nullptr);
}
}  // namespace

// Reads the command line before anything else, then creates the main window and turns the message
// loop until it closes; the windows the application owns are destroyed before the application
// object itself.
int main(int argc, char** argv) {
    if (const int Status = TakeStartOptions(argc, argv); Status >= 0) return Status;

    QApplication App(argc, argv);
    App.setApplicationVersion(KELVARA_VERSION);
    App.setWindowIcon(QIcon(":/art/icon.png"));
    // Lets the desktop match the windows with the menu entry, its name and its icon.
    QGuiApplication::setDesktopFileName(KELVARA_APP_ID);
    QuitOnTerminationSignals(App);
    int Result = 0;
    {
        TMain_Form MainWindow;
        MainWindow.show();
        Result = App.exec();
        DestroyApplicationWindows();
    }
    return Result;
}
