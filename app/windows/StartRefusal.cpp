#include "app/windows/StartRefusal.h"

#include <QApplication>
#include <QMessageBox>

#include "app/documents/DownloadFailure.h"

namespace {
bool Set(const QProcessEnvironment& Environment, const char* Name) {
    return !Environment.value(Name).isEmpty();
}

// The platforms the toolkit would try, then the off-screen one, which always starts: a display
// named but gone (a stale DISPLAY) must not end the process before its exit status is given.
QByteArray PlatformsToTry(const QProcessEnvironment& Environment) {
    QString Named = Environment.value("QT_QPA_PLATFORM");
    if (Named.isEmpty()) Named = Set(Environment, "WAYLAND_DISPLAY") ? "wayland;xcb" : "xcb";
    return (Named + ";offscreen").toLocal8Bit();
}

bool ShowsNothing(const QString& Platform) {
    return Platform == "offscreen" || Platform == "minimal";
}

// The toolkit's complaints about a display it could not reach would follow the refusal's one
// line on standard error.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

bool DisplayNamed(const QProcessEnvironment& Environment) {
    return Set(Environment, "DISPLAY") || Set(Environment, "WAYLAND_DISPLAY") ||
           Set(Environment, "QT_QPA_PLATFORM");
}

void ShowStartRefusal(const std::string& Error) {
    std::string Text = Error;
    while (!Text.empty() && Text.back() == '\n') Text.pop_back();
    Text +=
        ".\n\nCorrect the variable, or remove it, where the desktop session sets it, then "
        "start the program again.";
    QMessageBox::critical(nullptr, ProgramName, QString::fromStdString(Text));
}

void ShowStartRefusalOnDesktop(int argc, char** argv, const QProcessEnvironment& Environment,
                               const std::string& Error) {
    if (!DisplayNamed(Environment)) return;
    qputenv("QT_QPA_PLATFORM", PlatformsToTry(Environment));
    const QtMessageHandler Previous = qInstallMessageHandler(Quiet);
    QApplication App(argc, argv);
    qInstallMessageHandler(Previous);
    if (!ShowsNothing(QGuiApplication::platformName())) ShowStartRefusal(Error);
}
