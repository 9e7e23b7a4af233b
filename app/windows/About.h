#pragma once
#include "app/windows/ModalWindow.h"

class QLabel;
class TGradButton;

// The club's credits over a picture, and a button that opens the club's web site.
class TAbout_Form : public TModalWindow {
public:
    explicit TAbout_Form(QWidget* Parent = nullptr);

    void Web_ButtonClick();

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label8;
    QLabel* Label3;
    QLabel* Label6;
    TGradButton* Web_Button;
    TGradButton* Ok_Button;
};

// Made on the first click on the main window's about button, then kept.
extern TAbout_Form* About_Form;
