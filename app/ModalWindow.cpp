#include "app/ModalWindow.h"

#include <QCloseEvent>

#include "app/Resources.h"
#include "app/WindowPlacement.h"
#include "platform/Windows.h"

TModalWindow::TModalWindow(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    InitResources();
}

int TModalWindow::ShowModal() {
    CentreOnScreen(*this);
    return exec();
}

// Only one handler at a time: a second one would start a second download on the one client.
void TModalWindow::RunHandler(const std::function<void()>& Handler) {
    if (FHandlersRunning > 0) return;
    ++FHandlersRunning;
    Guarded(Handler);
    --FHandlersRunning;
    if (FHandlersRunning == 0 && FCloseRequested) {
        FCloseRequested = false;
        close();
    }
}

void TModalWindow::closeEvent(QCloseEvent* Event) {
    if (FHandlersRunning > 0) {
        FCloseRequested = true;
        Event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    Event->accept();
    done(QDialog::Rejected);  // hides the window and ends its modal loop
}

// Escape and the like close the window the same way as the close box.
void TModalWindow::reject() {
    close();
}
