#pragma once
#include <QDialog>
#include <QRect>
#include <functional>
#include <string>

#include "app/windows/Anchors.h"

struct TSettings;

class QLabel;
class TGradButton;
class TTextZoom;

// A secondary window: fixed size, a dialog frame with a close box, centred on the screen at each
// showing and shown modally. Closing it hides it; it is kept for the next showing.
//
// A handler that downloads keeps the message loop turning, so the close box works meanwhile: it
// cancels the download, and the close is carried out when the handler has finished, so the window
// never disappears under a running handler. Escape during a download only cancels it; otherwise
// it closes the window.
//
// A window may be let grow (AllowGrowing): then it is no smaller than its first size, has a
// maximise button, its controls follow their anchors, and its place and size are remembered in
// the settings file when it closes and taken again at its next showing.
//
// As Windows hides focus marks until the keyboard is first used in a window, the focus marks of
// the gradient buttons and the list (the window's Qt::WA_KeyboardFocusChange) show only from the
// first key pressed in a showing.
class TModalWindow : public QDialog {
public:
    explicit TModalWindow(QWidget* Parent);

    // Shows the window and returns when it has been closed.
    int ShowModal();

protected:
    // Gives the window its client size and the windows' font, "MS Sans Serif" 8 points.
    void SetClientArea(int Width, int Height);
    // A picture filling the client area, stretched, behind what is added later.
    QLabel* AddBackground(const char* Picture);
    // A gradient button with a white bold "MS Sans Serif" caption of the given height, whose
    // click runs Handler through RunHandler.
    TGradButton* AddButton(const char* Caption, QRect Place, int FontHeight,
                           std::function<void()> Handler);

    // From now on the window can grow; its size now is its least. Place is the setting that
    // remembers where it was; Anchors says where its controls go.
    void AllowGrowing(std::string TSettings::*Place);
    TAnchors Anchors;
    // The control that has the focus when the window shows (its mark hidden until a key is
    // pressed); none: the window itself. After a handler cancelled or failed, it has the focus
    // again (none, or one that cannot take it: the first control Tab reaches).
    virtual QWidget* FirstFocus() { return nullptr; }
    // View (a page, a bulletin) zooms with Ctrl+Plus, Ctrl+Minus and Ctrl+0, and shows the run's
    // zoom at every showing.
    TTextZoom* AddZoom(QWidget& View);
    bool HandlerRunning() const { return FHandlersRunning > 0; }

    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Runs when the window closes, by its close box or otherwise.
    virtual void FormClose() {}
    // Runs a handler: an error it raises goes to the error box (a cancelled download is no
    // error), and a close asked for meanwhile happens once it has returned; otherwise a cancel or
    // an error gives the focus to FirstFocus. While one runs (a
    // download keeps input flowing), another is ignored.
    void RunHandler(const std::function<void()>& Handler);

    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

public:
    // A showing starts with the focus on FirstFocus, else never on a gradient button: the
    // window's first look is its look without a focus mark either way.
    void setVisible(bool Visible) override;

private:
    void CancelDownload();
    void FocusFirstControl();
    void TakeSavedPlace();
    void RememberPlace();

    std::string TSettings::*FPlaceSetting = nullptr;
    TTextZoom* FZoom = nullptr;
    QSize FSeedSize;

    int FHandlersRunning = 0;  // 0 or 1
    bool FCloseRequested = false;
};
