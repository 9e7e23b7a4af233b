#pragma once
#include "app/ModalWindow.h"

class QLabel;
class TGradButton;
class TRichEdit;

// Downloads the club's news bulletin, a Rich Text Format document on the list server, and shows it
// formatted. The bulletin stays until the next "Get News", also across closing and reopening.
class TNewsForm : public TModalWindow {
public:
    explicit TNewsForm(QWidget* Parent = nullptr);

    void Return_ButtonClick();

    QLabel* Image1;
    TGradButton* Return_Button;
    TRichEdit* RichEdit1;

protected:
    void FormClose() override;
};

// Made on the first click on the main window's news button, then kept.
extern TNewsForm* NewsForm;
