#pragma once
#include <QDialog>
#include <QRect>
#include <functional>

class QLabel;
class TGradButton;

// A secondary window: fixed size, a dialog frame with a close box, centred on the screen at each
// showing and shown modally. Closing it hides it; it is kept for the next showing.
//
// A handler that downloads keeps the message loop turning, so the close box works meanwhile: it
// cancels the download, and the close is carried out when the handler has finished, so the window
// never disappears under a running handler. Escape during a download only cancels it; otherwise
// it closes the window.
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

    // Runs when the window closes, by its close box or otherwise.
    virtual void FormClose() {}
    // Runs a handler: an error it raises goes to the error box (a cancelled download is no
    // error), and a close asked for meanwhile happens once it has returned. While one runs (a
    // download keeps input flowing), another is ignored.
    void RunHandler(const std::function<void()>& Handler);

    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

public:
    // A showing never starts with the focus on a gradient button: before they took the focus it
    // started elsewhere, and the window's first look is its look without a focus mark.
    void setVisible(bool Visible) override;

private:
    void CancelDownload();

    int FHandlersRunning = 0;  // 0 or 1
    bool FCloseRequested = false;
};
