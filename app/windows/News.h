#pragma once
#include "app/windows/ModalWindow.h"

class QLabel;
class QString;
class TGradButton;
class TRichEdit;
class TTextZoom;

// Downloads the club's news bulletin, a Rich Text Format document on the list server, and shows it
// formatted. The bulletin stays until the next "Get News", also across closing and reopening. It
// is kept for offline reading as the lists and pages are, and shown from its copy, the title
// saying so, when the server cannot be reached or the run works offline.
class TNewsForm : public TModalWindow {
public:
    explicit TNewsForm(QWidget* Parent = nullptr);

    void Return_ButtonClick();

    QLabel* Image1;
    TGradButton* Return_Button;
    TRichEdit* RichEdit1;
    // Ctrl+Plus, Ctrl+Minus and Ctrl+0 in the bulletin.
    TTextZoom* Zoom;

protected:
    void FormClose() override;
    void resizeEvent(QResizeEvent* Event) override;
    QWidget* FirstFocus() override;

private:
    void ShowOfflineNote(const QString& Note);
};

// Made on the first click on the main window's news button, then kept.
extern TNewsForm* NewsForm;
