#include "app/GameCode.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <algorithm>
#include <cctype>

#include "app/BaseUrls.h"
#include "app/Downloads.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/StatusBar.h"
#include "app/WindowPlacement.h"
#include "controls/Gradbtn.h"
#include "core/Streams.h"
#include "platform/Windows.h"

TGameCode_Form* GameCode_Form = nullptr;
std::string ConsoleCode;
std::string ConsoleName;

namespace {

struct TConsole {
    const char* Code;
    const char* Name;
};
// By console index.
constexpr TConsole Consoles[] = {
    {"GB", "Nintendo GameBoy"},
    {"N64", "Nintendo 64"},
    {"PSX", "Sony Playstation"},
    {"SAT", "Sega Saturn"},
};

std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return S;
}

std::string Upper(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(),
                   [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    return S;
}
}  // namespace

TGameCode_Form::TGameCode_Form(QWidget* Parent) : TModalWindow(Parent) {
    SetClientArea(461, 280);

    PSX_Image = Picture("console_psx", 0);
    GB_Image = Picture("console_gb", 120);
    N64_Image = Picture("console_n64", 232);
    Sat_Image = Picture("console_sat", 344);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(32, 56, 409, 160);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();

    ListBox1 = new TListBox(13, this);
    ListBox1->setGeometry(32, 56, 409, 161);
    ListBox1->hide();
    ListBox1->OnDblClick = [this](TObject*) { RunHandler([this] { ListBox1DblClick(); }); };
    setTabOrder(Memo1, ListBox1);

    Return_Button = AddButton("Return to List of Nintendo 64 Games", {31, 224, 418, 25}, -15,
                              [this] { Return_ButtonClick(); });
    Return_Button->hide();
    List_Button =
        AddButton("Get List of Games", {31, 224, 205, 25}, -15, [this] { List_ButtonClick(); });
    View_Button = AddButton("View This Game's Codes", {243, 224, 205, 25}, -15,
                            [this] { View_ButtonClick(); });
    View_Button->setEnabled(false);

    StatusBar1 = NewStatusBar(this);
    FitToClientArea();

    Guarded([this] { FormCreate(); });
}

TGameCode_Form::~TGameCode_Form() = default;

QLabel* TGameCode_Form::Picture(const char* File, int Left) {
    auto* Image = new QLabel(this);
    Image->setGeometry(Left, 0, 113, 57);
    Image->setPixmap(QPixmap(QString(":/art/%1.png").arg(File)));
    Image->setScaledContents(true);
    return Image;
}

QLabel* TGameCode_Form::CurrentPicture() const {
    QLabel* const ByIndex[] = {GB_Image, N64_Image, PSX_Image, Sat_Image};
    return ConsoleIndex < 4 ? ByIndex[ConsoleIndex] : nullptr;
}

void TGameCode_Form::showEvent(QShowEvent* Event) {
    TModalWindow::showEvent(Event);
    Guarded([this] { FormShow(); });
}

void TGameCode_Form::resizeEvent(QResizeEvent* Event) {
    TModalWindow::resizeEvent(Event);
    FitToClientArea();
}

// The status bar stays along the bottom edge; once shown, the console's picture fills the rest.
void TGameCode_Form::FitToClientArea() {
    StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    QLabel* Current = CurrentPicture();
    if (isVisible() && Current && !Current->isHidden())
        Current->setGeometry(0, 0, width(), height() - StatusBarHeight);
}

// At 96 and 120 pixels per inch the window takes the size that suits the main window there.
void TGameCode_Form::FormCreate() {
    GameFiles = std::make_unique<TStringList>();
    switch (ScreenPixelsPerInch()) {
        case 96:
            SetOuterSize(*this, 486, 315, Main_Form);
            break;
        case 120:
            if (Main_Form) {
                const QSize Main = OuterSize(*Main_Form);
                SetOuterSize(*this, Main.width() - 16, Main.height() - 20, Main_Form);
            }
            break;
        default:
            break;
    }
}

void TGameCode_Form::FormShow() {
    for (QLabel* Image : {PSX_Image, GB_Image, N64_Image, Sat_Image}) Image->hide();
    if (QLabel* Current = CurrentPicture()) {
        Current->show();
        Current->lower();
        FitToClientArea();
        ConsoleCode = Consoles[ConsoleIndex].Code;
        ConsoleName = Consoles[ConsoleIndex].Name;
    }
    List_Button->setEnabled(true);
    View_Button->setEnabled(false);
    ListBox1->clear();
    Memo1->clear();
    ListBox1->hide();
    Memo1->hide();
    List_Button->SetCaption("Get List of " + ConsoleCode + " Games");
    Return_Button->SetCaption("Return to List of " + ConsoleName + " Games");
    setWindowTitle(QString::fromStdString(ConsoleName + " Code Browser"));
    List_Button->show();
    View_Button->show();
    Return_Button->hide();
}

void TGameCode_Form::List_ButtonClick() {
    ListBox1->show();
    Return_Button->hide();
    List_Button->setEnabled(false);
    FetchGameList(*ListBox1, *Main_Form->HttpCli1, "Bulletin" + ConsoleCode + ".ini", *GameFiles);
    View_Button->setEnabled(ListBox1->count() > 0);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

// A game without a page ("NONE" in any case) and a list with nothing selected do nothing.
void TGameCode_Form::View_ButtonClick() {
    const int Row = ListBox1->ItemIndex();
    if (Row < 0 || Row + 1 >= GameFiles->Count()) return;
    const std::string File = GameFiles->Get(Row + 1);
    if (Upper(File) == "NONE") return;
    const std::string Url = ClubSiteBaseUrl() + Lower(ConsoleCode) + "/" + File;
    Memo1->show();
    Memo1->raise();
    List_Button->hide();
    View_Button->hide();
    Return_Button->show();
    Return_Button->setEnabled(false);
    FetchCodePage(*Main_Form->HttpCli1, Url, *Memo1);
    Return_Button->setEnabled(true);
}

void TGameCode_Form::Return_ButtonClick() {
    ListBox1->show();
    ListBox1->raise();
    List_Button->show();
    View_Button->show();
    Return_Button->hide();
}

void TGameCode_Form::ListBox1DblClick() {
    View_ButtonClick();
}
