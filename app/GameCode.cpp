#include "app/GameCode.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <set>

#include "app/BaseUrls.h"
#include "app/Consoles.h"
#include "app/DocumentDownloads.h"
#include "app/DownloadFailure.h"
#include "app/FindInPage.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/SaveAllPages.h"
#include "app/StatusBar.h"
#include "app/WindowPlacement.h"
#include "controls/Gradbtn.h"
#include "core/Streams.h"
#include "core/Text.h"
#include "platform/Windows.h"

TGameCode_Form* GameCode_Form = nullptr;
std::string ConsoleCode;
std::string ConsoleName;

TGameCode_Form::TGameCode_Form(QWidget* Parent) : TModalWindow(Parent) {
    SetClientArea(461, 280);

    PSX_Image = Picture(Consoles[PSXConsole].Picture, 0);
    GB_Image = Picture(Consoles[GameBoyConsole].Picture, 120);
    N64_Image = Picture(Consoles[N64Console].Picture, 232);
    Sat_Image = Picture(Consoles[SaturnConsole].Picture, 344);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(32, 56, 409, 160);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);  // Tab moves on to the buttons instead of typing
    Memo1->hide();

    ListBox1 = new TListBox(13, this);
    ListBox1->setGeometry(32, 56, 409, 161);
    ListBox1->hide();
    ListBox1->OnDblClick = [this](TObject*) { RunHandler([this] { ListBox1DblClick(); }); };
    // What the status bar said of one game does not stay for another.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!Main_Form || !Main_Form->Downloads.Fetching()) SetStatusText(*StatusBar1, {});
    });
    setTabOrder(Memo1, ListBox1);

    SaveAll_Action = new QAction("Save All Pages for Offline Reading", this);
    SaveAll_Action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    SaveAll_Action->setShortcutContext(Qt::WindowShortcut);
    connect(SaveAll_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { SaveAllPagesClick(); }); });
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBox1->addAction(SaveAll_Action);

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
    Find = new TFindInPage(*this, *Memo1, StatusBar1);

    Guarded([this] { FormCreate(); });
}

TGameCode_Form::~TGameCode_Form() = default;

QLabel* TGameCode_Form::Picture(const char* File, int Left) {
    auto* Image = new QLabel(this);
    Image->setGeometry(Left, 0, 113, 57);
    Image->setPixmap(QPixmap(QString(":/art/%1.bmp").arg(File)));
    Image->setScaledContents(true);
    return Image;
}

QLabel* TGameCode_Form::CurrentPicture() const {
    QLabel* const ByIndex[ConsoleCount] = {GB_Image, N64_Image, PSX_Image, Sat_Image};
    return ConsoleIndex < ConsoleCount ? ByIndex[ConsoleIndex] : nullptr;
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

namespace {

// What a state sets of one control: left as it is, or hidden (disabled) or shown (enabled).
enum TSetting : uint8_t { Keep, Off, On };

struct TBrowserLook {
    TSetting ListBox, Memo, ListButton, ListEnabled, ViewButton, ViewEnabled, ReturnButton,
        ReturnEnabled;
    bool ListInFront, MemoInFront;
};

// The states of the code browser, by TBrowserState.
constexpr TBrowserLook BrowserLooks[] = {
    // A: just shown, nothing downloaded.
    {Off, Off, On, On, On, Off, Off, Keep, false, false},
    // B: the list downloading.
    {On, Keep, Keep, Off, Keep, Keep, Off, Keep, false, false},
    // C: the list shown; View works when it has rows.
    {Keep, Keep, Keep, Keep, Keep, On, Keep, Keep, false, false},
    // D: a page downloading, in front of the list.
    {Keep, On, Off, Keep, Off, Keep, On, Off, false, true},
    // E: the page shown.
    {Keep, Keep, Keep, Keep, Keep, Keep, Keep, On, false, false},
    // C again: back to the list, the page kept behind it.
    {On, Keep, On, Keep, On, Keep, Off, Keep, true, false},
};

void Apply(QWidget& Control, TSetting Shown, TSetting Enabled) {
    if (Shown != Keep) Control.setVisible(Shown == On);
    if (Enabled != Keep) Control.setEnabled(Enabled == On);
}

}  // namespace

// Each state change of the window happens here, from the table above.
void TGameCode_Form::SetState(TBrowserState State) {
    const TBrowserLook& L = BrowserLooks[State];
    Apply(*ListBox1, L.ListBox, Keep);
    Apply(*Memo1, L.Memo, Keep);
    Apply(*List_Button, L.ListButton, L.ListEnabled);
    Apply(*View_Button, L.ViewButton,
          State == ListShown ? (ListBox1->count() > 0 ? On : Off) : L.ViewEnabled);
    Apply(*Return_Button, L.ReturnButton, L.ReturnEnabled);
    if (L.ListInFront) ListBox1->raise();
    if (L.MemoInFront) Memo1->raise();
    // Tab reaches only what can be seen: the list behind a page is left out.
    const QObjectList& Order = children();
    const bool PageInFront = !Memo1->isHidden() && Order.indexOf(Memo1) > Order.indexOf(ListBox1);
    ListBox1->setFocusPolicy(PageInFront ? Qt::NoFocus : Qt::StrongFocus);
    Memo1->setFocusPolicy(PageInFront ? Qt::StrongFocus : Qt::NoFocus);
    // The keyboard follows what comes to the front.
    if (PageInFront && focusWidget() == ListBox1) Memo1->setFocus();
    if (!PageInFront && focusWidget() == Memo1) ListBox1->setFocus();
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
    Find->Stop();
    ListBox1->clear();
    Memo1->clear();
    SetStatusText(*StatusBar1, {});
    List_Button->SetCaption("Get List of " + ConsoleCode + " Games");
    Return_Button->SetCaption("Return to List of " + ConsoleName + " Games");
    setWindowTitle(QString::fromStdString(ConsoleName + " Code Browser"));
    SetState(Fresh);
}

// A list download that failed or was cancelled leaves the window as it was before it, so that
// "Get List" can be tried again.
void TGameCode_Form::List_ButtonClick() {
    SetState(Listing);
    try {
        const std::string File = "Bulletin" + ConsoleCode + ".ini";
        NamingFailure({"the " + ConsoleName + " list", "list"}, ListServerBaseUrl() + File,
                      *Main_Form->HttpCli1, [&] {
                          FetchGameList(*ListBox1, Main_Form->Downloads, File, *GameFiles,
                                        StatusBar1);
                      });
    } catch (...) {
        SetState(Fresh);
        throw;
    }
    SetState(ListShown);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    ShowOfflineNote();
}

std::string TGameCode_Form::PageUrl(const std::string& File) {
    return ClubSiteBaseUrl() + LowerCase(ConsoleCode) + "/" + File;
}

void TGameCode_Form::ShowOfflineNote() {
    if (const QString Note = Main_Form->Downloads.OfflineNote(); !Note.isEmpty())
        SetStatusText(*StatusBar1, Note);
}

// A game without a page ("NONE" in any case) says so in the status bar; a list with nothing
// selected does nothing. A page download that failed leaves the (empty) page with Return working;
// a cancelled one goes straight back to the list, where the user was.
void TGameCode_Form::View_ButtonClick() {
    const int Row = ListBox1->ItemIndex();
    if (Row < 0 || Row + 1 >= GameFiles->Count()) return;
    const std::string File = GameFiles->Get(Row + 1);
    if (UpperCase(File) == "NONE") {
        SetStatusText(*StatusBar1, ListBox1->Text(Row) + " has no code page");
        return;
    }
    const std::string Url = PageUrl(File);
    Find->Stop();
    SetState(PageLoading);
    try {
        NamingFailure({"the code page of " + ListBox1->Text(Row).toStdString(), "page"}, Url,
                      *Main_Form->HttpCli1,
                      [&] { FetchCodePage(Main_Form->Downloads, Url, *Memo1, StatusBar1); });
    } catch (const EDownloadCancelled&) {
        SetState(ListAgain);
        throw;
    } catch (...) {
        SetState(PageShown);
        throw;
    }
    SetState(PageShown);
    ShowOfflineNote();
}

void TGameCode_Form::Return_ButtonClick() {
    Find->Stop();
    SetState(ListAgain);
}

void TGameCode_Form::ListBox1DblClick() {
    View_ButtonClick();
}

// Only from the list in front of the window, and never offline, where nothing can be fetched.
// Every game with a page counts once; View stays off while the pages download.
void TGameCode_Form::SaveAllPagesClick() {
    const bool ListInFront = !ListBox1->isHidden() && ListBox1->focusPolicy() != Qt::NoFocus;
    if (!ListInFront || ListBox1->count() == 0) return;
    if (Main_Form->Downloads.Offline()) {
        SetStatusText(*StatusBar1, "Working offline: pages cannot be saved");
        return;
    }
    std::vector<TPageToSave> Pages;
    std::set<std::string> Seen;
    for (int Row = 0; Row < ListBox1->count() && Row + 1 < GameFiles->Count(); ++Row) {
        const std::string& File = GameFiles->Get(Row + 1);
        if (UpperCase(File) == "NONE" || !Seen.insert(File).second) continue;
        Pages.push_back({ListBox1->Text(Row).toStdString(), PageUrl(File)});
    }
    const bool ViewEnabled = View_Button->isEnabled();
    View_Button->setEnabled(false);
    struct TEnableAgain {
        TGradButton* Button;
        bool Enabled;
        ~TEnableAgain() { Button->setEnabled(Enabled); }
    } EnableAgain{View_Button, ViewEnabled};
    const std::string Report = SaveAllReport(SaveAllPages(Main_Form->Downloads, Pages, StatusBar1));
    if (!Report.empty()) MessageBoxA(nullptr, Report.c_str(), ProgramName, MB_OK | MB_ICONERROR);
}
