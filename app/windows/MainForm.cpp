#include "app/windows/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include "app/documents/DownloadFailure.h"
#include "app/settings/Consoles.h"
#include "app/settings/StartOptions.h"
#include "app/windows/About.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/DesktopOpener.h"
#include "app/windows/HelpFile.h"
#include "app/windows/ImageButton.h"
#include "app/windows/News.h"
#include "app/windows/Resources.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/StatusBar.h"
#include "app/windows/WindowPlacement.h"
#include "app/windows/WindowsFont.h"
#include "core/Streams.h"
#include "net/HttpProt.h"
#include "platform/Windows.h"

TMain_Form* Main_Form = nullptr;

namespace {
constexpr int ClientWidth = 480;
constexpr int ClientHeight = 319;
constexpr int ButtonWidth = 95;
constexpr int ButtonHeight = 35;
}  // namespace

TMain_Form::TMain_Form(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      HttpCli1(std::make_unique<THttpCli>()),
      Downloads(*HttpCli1) {
    if (!Main_Form) Main_Form = this;
    // Every box of the windows, the error boxes among them, carries the program's name.
    SetApplicationTitle(ProgramName);
    InitResources();
    setFixedSize(ClientWidth, ClientHeight);
    setFont(WindowsFont("MS Sans Serif", -11));

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, ClientWidth, ClientHeight - StatusBarHeight);
    Image1->setPixmap(QPixmap(":/art/main.bmp"));
    Image1->setScaledContents(true);

    N64_Button = AddConsoleButton(N64Console, 36, 200, &TMain_Form::N64_ButtonClick);
    Sat_Button = AddConsoleButton(SaturnConsole, 140, 200, &TMain_Form::Sat_ButtonClick);
    NewAndInfo_Button =
        AddButton("btn_news", "News and Info", 244, 200, &TMain_Form::NewAndInfo_ButtonClick);
    Help_Button = AddButton("btn_help", "Help", 348, 200, &TMain_Form::Help_ButtonClick);
    PSX_Button = AddConsoleButton(PSXConsole, 36, 240, &TMain_Form::PSX_ButtonClick);
    GameBoy_Btn = AddConsoleButton(GameBoyConsole, 140, 240, &TMain_Form::GameBoy_BtnClick);
    About_Button = AddButton("btn_about", "About", 244, 242, &TMain_Form::About_ButtonClick);

    StatusBar1 = NewStatusBar(this);
    StatusBar1->setGeometry(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);

    Settings_Action = new QAction("Settings...", this);
    Settings_Action->setShortcut(Qt::CTRL | Qt::Key_Comma);
    Settings_Action->setShortcutContext(Qt::WindowShortcut);
    connect(Settings_Action, &QAction::triggered, this,
            [this] { Guarded([this] { Settings_ActionClick(); }); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(Settings_Action);
    // F1 as the Help button, kept out of the context menu, which lists the window's actions.
    auto* HelpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(HelpKey, &QShortcut::activated, this, [this] { Guarded([this] { Help_ButtonClick(); }); });

    HttpCli1->SetProxyPort("80");
    HttpCli1->SetNoCache(false);
    HttpCli1->SetContentTypePost("application/x-www-form-urlencoded");
    HttpCli1->SetMultiThreaded(false);
    // Every request of the program says whose it is, so that the club's logs can tell it apart;
    // the client's own default stays for its other users.
    HttpCli1->OnDocBegin = [this](TObject* Sender) { HttpCli1DocBegin(Sender); };
    HttpCli1->OnDocData = [this](TObject* Sender, const void* Buffer, int32_t Len) {
        HttpCli1DocData(Sender, Buffer, Len);
    };
    HttpCli1->OnDocEnd = [this](TObject* Sender) { HttpCli1DocEnd(Sender); };
    Downloads.SetCopies(&Copies);
    Downloads.SetOffline(WorkOffline());
    if (WorkOffline()) SetStatusText(*StatusBar1, "Working offline: lists and pages from offline copies");
    // A cache folder we must not use is said at once; the program works on without copies.
    if (const std::string Refusal = Copies.Refusal(); !Refusal.empty())
        SetStatusText(*StatusBar1, QString::fromStdString(Refusal));

    Guarded([this] { FormCreate(); });
}

TMain_Form::~TMain_Form() {
    HttpCli1->OnDocBegin = nullptr;
    HttpCli1->OnDocData = nullptr;
    HttpCli1->OnDocEnd = nullptr;
    if (Main_Form == this) Main_Form = nullptr;
}

TImageButton* TMain_Form::AddButton(const char* Picture, const char* Label, int Left, int Top,
                                    void (TMain_Form::*Handler)()) {
    auto* Button = new TImageButton(QString(":/art/%1.bmp").arg(Picture), Label, this);
    Button->setGeometry(Left, Top, ButtonWidth, ButtonHeight);
    connect(Button, &QAbstractButton::clicked, this,
            [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    return Button;
}

TImageButton* TMain_Form::AddConsoleButton(uint8_t ConsoleIndex, int Left, int Top,
                                           void (TMain_Form::*Handler)()) {
    const TConsole& Console = Consoles[ConsoleIndex];
    return AddButton(Console.ButtonPicture, Console.ButtonLabel, Left, Top, Handler);
}

void TMain_Form::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (!FPlaced) {
        FPlaced = true;
        CentreOnScreen(*this);
        // The window itself holds the focus at first, so that the first Tab reaches the first
        // button and the window's first look carries no focus mark.
        setFocus(Qt::OtherFocusReason);
        // Once the window is up, so that a start from the desktop's menu shows it too.
        QTimer::singleShot(0, this, [] { Guarded(ShowSettingsProblems); });
    }
}

void TMain_Form::FormCreate() {
    setWindowTitle("Kelvara Browser V3.02");
}

void TMain_Form::N64_ButtonClick() {
    OpenCodeBrowser(N64Console);
}
void TMain_Form::Sat_ButtonClick() {
    OpenCodeBrowser(SaturnConsole);
}
void TMain_Form::PSX_ButtonClick() {
    OpenCodeBrowser(PSXConsole);
}
void TMain_Form::GameBoy_BtnClick() {
    OpenCodeBrowser(GameBoyConsole);
}

void TMain_Form::OpenCodeBrowser(uint8_t ConsoleIndex) {
    CreateOwnedByApplication(GameCode_Form)->ConsoleIndex = ConsoleIndex;
    GameCode_Form->ShowModal();
}
void TMain_Form::NewAndInfo_ButtonClick() {
    CreateOwnedByApplication(NewsForm)->ShowModal();
}
void TMain_Form::About_ButtonClick() {
    CreateOwnedByApplication(About_Form)->ShowModal();
}
void TMain_Form::Settings_ActionClick() {
    CreateOwnedByApplication(Settings_Form)->ShowModal();
}

// The handlers keep the names the windows bind; the work is the download object's.
void TMain_Form::HttpCli1DocBegin(TObject*) {
    Downloads.DocBegin();
}

void TMain_Form::HttpCli1DocData(TObject*, const void*, int32_t) {
    Downloads.DocData();
}

void TMain_Form::HttpCli1DocEnd(TObject*) {
    Downloads.DocEnd();
}

void TMain_Form::Help_ButtonClick() {
    if (const QString Help = FindHelpFile(QCoreApplication::applicationDirPath()); !Help.isEmpty())
        OpenOnDesktop(
            EditorCommand(Help), SW_SHOWNORMAL,
            {"the help file", Help.toStdString(), "Is a text editor set up for text files?"});
    else
        MessageBoxA(nullptr, "Could not find KVHelp.txt", ApplicationTitle().c_str(), MB_OK);
}
