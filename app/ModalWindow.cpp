#include "app/ModalWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <utility>

#include "app/DocumentDownloads.h"
#include "app/DownloadFailure.h"
#include "app/MainForm.h"
#include "app/Resources.h"
#include "app/WindowPlacement.h"
#include "app/WindowsFont.h"
#include "controls/Gradbtn.h"
#include "platform/Windows.h"

TModalWindow::TModalWindow(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    InitResources();
}

void TModalWindow::SetClientArea(int Width, int Height) {
    setFixedSize(Width, Height);
    setFont(WindowsFont("MS Sans Serif", -11));
}

QLabel* TModalWindow::AddBackground(const char* Picture) {
    auto* Image = new QLabel(this);
    Image->setGeometry(rect());
    Image->setPixmap(QPixmap(QString(":/art/%1.bmp").arg(Picture)));
    Image->setScaledContents(true);
    return Image;
}

TGradButton* TModalWindow::AddButton(const char* Caption, QRect Place, int FontHeight,
                                     std::function<void()> Handler) {
    auto* Button = new TGradButton(this);
    Button->setGeometry(Place);
    Button->SetCaption(Caption);
    Button->setFont(WindowsFont("MS Sans Serif", FontHeight, true));
    Button->OnClick = [this, Handler = std::move(Handler)](TObject*) { RunHandler(Handler); };
    return Button;
}

int TModalWindow::ShowModal() {
    CentreOnScreen(*this);
    return exec();
}

// Only one handler at a time: a second one would start a second download on the one client.
void TModalWindow::RunHandler(const std::function<void()>& Handler) {
    if (FHandlersRunning > 0) return;
    ++FHandlersRunning;
    Guarded([&Handler] {
        try {
            Handler();
        } catch (const EDownloadCancelled&) {
        } catch (const EDownloadFailed& E) {
            ShowDownloadFailure(E);
        }
    });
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
        CancelDownload();
        return;
    }
    Guarded([this] { FormClose(); });
    Event->accept();
    done(QDialog::Rejected);  // hides the window and ends its modal loop
}

namespace {
// Where the focus goes when the window becomes active: the widget that last had it, else the
// first that Tab would reach.
QWidget* FocusOnActivation(QWidget* Window) {
    QWidget* W = Window->focusWidget();
    if (W && W->isVisible()) return W;
    for (W = Window->nextInFocusChain(); W && W != Window; W = W->nextInFocusChain())
        if ((W->focusPolicy() & Qt::TabFocus) && W->isVisibleTo(Window) && W->isEnabled()) return W;
    return nullptr;
}
}  // namespace

void TModalWindow::setVisible(bool Visible) {
    QDialog::setVisible(Visible);
    if (Visible && dynamic_cast<TGradButton*>(FocusOnActivation(this))) setFocus();
}

// Escape and the like close the window the same way as the close box, except that while a
// handler runs they only cancel its download: the user stopped the download, not the window.
void TModalWindow::reject() {
    if (FHandlersRunning > 0)
        CancelDownload();
    else
        close();
}

// Every window's downloads run on the main window's one client, one at a time.
void TModalWindow::CancelDownload() {
    if (Main_Form) Main_Form->Downloads.Cancel();
}
