#include "app/windows/ModalWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <optional>
#include <utility>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/DownloadFailure.h"
#include "app/settings/RunSettings.h"
#include "app/settings/SavedPlace.h"
#include "app/settings/Settings.h"
#include "app/windows/MainForm.h"
#include "app/windows/Resources.h"
#include "app/windows/TextZoom.h"
#include "app/windows/WindowPlacement.h"
#include "app/windows/WindowsFont.h"
#include "controls/Gradbtn.h"
#include "platform/Windows.h"

TModalWindow::TModalWindow(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    InitResources();
    qApp->installEventFilter(this);
}

void TModalWindow::AllowGrowing(std::string TSettings::*Place) {
    FPlaceSetting = Place;
    FSeedSize = size();
    setMinimumSize(FSeedSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

TTextZoom* TModalWindow::AddZoom(QWidget& View) {
    FZoom = new TTextZoom(*this, View);
    return FZoom;
}

void TModalWindow::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    Anchors.Place(size());
}

// The first key pressed anywhere in the window shows the focus marks, as Windows does.
bool TModalWindow::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress || testAttribute(Qt::WA_KeyboardFocusChange) ||
        !isVisible())
        return false;
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (!Widget || Widget->window() != this) return false;
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* Focused = focusWidget()) Focused->update();
    return false;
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
    if (FPlaceSetting)
        TakeSavedPlace();
    else
        CentreOnScreen(*this);
    return exec();
}

namespace {
// A place is used only when the top of its frame, where it is taken by the mouse, lies on some
// screen: a screen taken away since must not leave the window out of reach.
bool OnSomeScreen(const QRect& Frame) {
    const QRect Top(Frame.topLeft(), QSize(Frame.width(), 24));
    for (const QScreen* Screen : QGuiApplication::screens())
        if (Screen->availableGeometry().intersects(Top)) return true;
    return false;
}
}  // namespace

// The frame's place and the client area's size, as move() and resize() take them.
void TModalWindow::TakeSavedPlace() {
    const std::optional<TSavedPlace> Saved = ParsePlace(SavedSettings().*FPlaceSetting);
    setWindowState(windowState() & ~Qt::WindowMaximized);
    if (!Saved || !OnSomeScreen(Saved->Frame)) {
        resize(FSeedSize);
        CentreOnScreen(*this);
        return;
    }
    resize(Saved->Frame.size().expandedTo(FSeedSize));
    move(Saved->Frame.topLeft());
    if (Saved->Maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void TModalWindow::RememberPlace() {
    if (!FPlaceSetting) return;
    const bool Maximised = isMaximized();
    const QRect Normal = Maximised ? normalGeometry() : geometry();
    const QPoint FrameOffset = geometry().topLeft() - pos();
    TSettings Settings = SavedSettings();
    Settings.*FPlaceSetting = PlaceText({QRect(Normal.topLeft() - FrameOffset, Normal.size()),
                                         Maximised});
    RememberSettings(Settings);
}

// Only one handler at a time: a second one would start a second download on the one client.
void TModalWindow::RunHandler(const std::function<void()>& Handler) {
    if (FHandlersRunning > 0) return;
    ++FHandlersRunning;
    bool Ended = false;
    Guarded([&Handler, &Ended] {
        try {
            Handler();
            Ended = true;
        } catch (const EDownloadCancelled&) {
        } catch (const EDownloadFailed& E) {
            ShowDownloadFailure(E);
        }
    });
    --FHandlersRunning;
    if (FHandlersRunning == 0 && FCloseRequested) {
        FCloseRequested = false;
        close();
        return;
    }
    if (!Ended) FocusFirstControl();
}

namespace {
bool CanAct(const QWidget* W, const QWidget* Window) {
    return W && (W->focusPolicy() & Qt::TabFocus) && W->isEnabled() && W->isVisibleTo(Window);
}
}  // namespace

// A download disables and hides controls under the focus; after a cancel or a failure the
// keyboard must find a control that acts on Enter and Space, not the window or a read-only view.
void TModalWindow::FocusFirstControl() {
    if (!isVisible()) return;
    QWidget* First = FirstFocus();
    for (QWidget* W = nextInFocusChain(); !CanAct(First, this) && W && W != this; W = W->nextInFocusChain())
        if (CanAct(W, this)) First = W;
    if (CanAct(First, this)) First->setFocus(Qt::OtherFocusReason);
}

void TModalWindow::closeEvent(QCloseEvent* Event) {
    if (FHandlersRunning > 0) {
        FCloseRequested = true;
        Event->ignore();
        CancelDownload();
        return;
    }
    Guarded([this] {
        FormClose();
        RememberPlace();
    });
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
    if (!Visible) return;
    if (FZoom) FZoom->Reapply();
    setAttribute(Qt::WA_KeyboardFocusChange, false);
    QWidget* First = FirstFocus();
    if (First && First->isEnabled() && First->isVisibleTo(this))
        First->setFocus(Qt::OtherFocusReason);
    else if (dynamic_cast<TGradButton*>(FocusOnActivation(this)))
        setFocus();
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
