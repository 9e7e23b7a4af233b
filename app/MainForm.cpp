/*
 * Builds the main window in code: a fixed 480 by 319 client holding a picture above a status bar
 * and seven image buttons, each wired to a member handler through AddButton. Main_Form records the
 * first window made and is cleared only by that window's destructor. The window is centred once,
 * at its first showing, and FormCreate sets the title after the widgets exist.
 */
#include "app/MainForm.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include "app/About.h"
#include "app/Application.h"
#include "app/ImageButton.h"
#include "app/Resources.h"
#include "app/WindowPlacement.h"
#include "app/WindowsFont.h"
#include "platform/Windows.h"

TMain_Form* Main_Form = nullptr;

namespace {
// The picture takes the client height less the status bar, 319 - 19 = 300 pixels, and the status
// bar fills the bottom 19.
constexpr int ClientWidth = 480;
constexpr int ClientHeight = 319;
constexpr int StatusBarHeight = 19;
constexpr int ButtonWidth = 95;
constexpr int ButtonHeight = 35;
}  // namespace

TMain_Form::TMain_Form(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    if (!Main_Form) Main_Form = this;
    InitResources();
    setFixedSize(ClientWidth, ClientHeight);
    setFont(WindowsFont("MS Sans Serif", -11));

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, ClientWidth, ClientHeight - StatusBarHeight);
    Image1->setPixmap(QPixmap(":/art/main.png"));
    Image1->setScaledContents(true);

    // The buttons stand on a grid 104 pixels apart (36, 140, 244, 348) in rows at 200 and 240;
    // About's top is 242.
    N64_Button = AddButton("btn_n64", "Nintendo 64", 36, 200, &TMain_Form::N64_ButtonClick);
    Sat_Button = AddButton("btn_saturn", "Sega Saturn", 140, 200, &TMain_Form::Sat_ButtonClick);
    NewAndInfo_Button =
        AddButton("btn_news", "News and Info", 244, 200, &TMain_Form::NewAndInfo_ButtonClick);
    Help_Button = AddButton("btn_help", "Help", 348, 200, &TMain_Form::Help_ButtonClick);
    PSX_Button = AddButton("btn_psx", "Playstation", 36, 240, &TMain_Form::PSX_ButtonClick);
    GameBoy_Btn = AddButton("btn_gameboy", "GameBoy", 140, 240, &TMain_Form::GameBoy_BtnClick);
    About_Button = AddButton("btn_about", "About", 244, 242, &TMain_Form::About_ButtonClick);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setGeometry(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);
    StatusBar1->setSizeGripEnabled(false);
    // One panel, 50 pixels wide, at the status bar's left.
    auto* Panel = new QLabel(StatusBar1);
    Panel->setFixedWidth(50);
    StatusBar1->addWidget(Panel);

    Guarded([this] { FormCreate(); });
}

TMain_Form::~TMain_Form() {
    if (Main_Form == this) Main_Form = nullptr;
}

TImageButton* TMain_Form::AddButton(const char* Picture, const char* Label, int Left, int Top,
                                    void (TMain_Form::*Handler)()) {
    auto* Button = new TImageButton(QString(":/art/%1.png").arg(Picture), Label, this);
    Button->setGeometry(Left, Top, ButtonWidth, ButtonHeight);
    // The member pointer is captured by value, so each lambda calls its own handler on this
    // window, run inside Guarded.
    connect(Button, &QAbstractButton::clicked, this,
            [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    return Button;
}

void TMain_Form::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Later showings keep the window wherever the user moved it.
    if (!FPlaced) {
        FPlaced = true;
        CentreOnScreen(*this);
    }
}

void TMain_Form::FormCreate() {
    setWindowTitle("Kelvara Browser V3.02");
}

void TMain_Form::N64_ButtonClick() {}
void TMain_Form::Sat_ButtonClick() {}
void TMain_Form::PSX_ButtonClick() {}
void TMain_Form::GameBoy_BtnClick() {}
void TMain_Form::NewAndInfo_ButtonClick() {}
void TMain_Form::About_ButtonClick() {
    CreateOwnedByApplication(About_Form)->ShowModal();
}

void TMain_Form::Help_ButtonClick() {
    // The relative name is looked up in the current working directory, the same one Notepad is
    // given.
    if (QFileInfo(QStringLiteral("kvhelp.txt")).isFile())
        WinExec("notepad.exe kvhelp.txt", SW_SHOWNORMAL);
    else
        MessageBoxA(nullptr, "Could not find KVHelp.txt", ApplicationTitle().c_str(), MB_OK);
}
