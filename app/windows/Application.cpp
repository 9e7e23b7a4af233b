/*
 * Keeps a process-wide list of how each application-owned window is destroyed, and runs the main
 * window's message loop. The owned windows are torn down before the main window leaves scope.
 */
#include "app/windows/Application.h"

#include "app/documents/LocalDocuments.h"
#include "app/documents/QuitSignals.h"
#include "app/windows/MainForm.h"
#include "platform/QtDesktop.h"

#include <QApplication>
#include <utility>
#include <vector>

namespace {
std::vector<std::function<void()>>& Owned() {
    static std::vector<std::function<void()>> List;
    return List;
}
}  // namespace

void RegisterApplicationWindow(std::function<void()> Destroy) {
    Owned().push_back(std::move(Destroy));
}

void DestroyApplicationWindows() {
    // Moved out and cleared first, so a destroy callback that reaches the list finds it empty.
    std::vector<std::function<void()>> List = std::move(Owned());
    Owned().clear();
    for (auto It = List.rbegin(); It != List.rend(); ++It) (*It)();
}

// The windows the application owns are destroyed before the main window, and all of them before
// the application object itself.
int RunMainWindow(const std::function<void()>& Shown) {
    UseQtDesktop();
    TLocalDocuments::RemoveAbandoned();
    EndRunOnTerminationSignals();
    TMain_Form MainWindow;
    EndDownloadsOnTerminationSignals(&MainWindow.Downloads);
    MainWindow.show();
    if (Shown) Shown();
    const int Result = QApplication::exec();
    DestroyApplicationWindows();
    // The downloads are unhooked before MainWindow, which holds them, is destroyed.
    EndDownloadsOnTerminationSignals(nullptr);
    return Result;
}
