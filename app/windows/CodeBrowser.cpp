#include "app/windows/CodeBrowser.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/documents/CodeExport.h"
#include "app/documents/DocumentDownloads.h"
#include "app/documents/DownloadFailure.h"
#include "app/documents/ListPages.h"
#include "app/documents/RunPageCodes.h"
#include "app/documents/SaveAllPages.h"
#include "app/emulators/SendAllCodes.h"
#include "app/settings/BaseUrls.h"
#include "app/settings/Consoles.h"
#include "app/settings/RunSettings.h"
#include "app/settings/Settings.h"
#include "app/windows/Backdrop.h"
#include "app/windows/CodeAtLine.h"
#include "app/windows/ExportWindow.h"
#include "app/windows/FindInPage.h"
#include "app/windows/ListBox.h"
#include "app/windows/ListFilter.h"
#include "app/windows/MainForm.h"
#include "app/windows/SearchWindow.h"
#include "app/windows/SendCodesWindow.h"
#include "app/windows/ShownDownloads.h"
#include "app/windows/StatusBar.h"
#include "app/windows/TextZoom.h"
#include "app/windows/WindowPlacement.h"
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
    Filter_Action = new QAction("Filter Games", this);
    Filter_Action->setShortcut(Qt::CTRL | Qt::Key_L);
    Filter_Action->setShortcutContext(Qt::WindowShortcut);
    connect(Filter_Action, &QAction::triggered, this, [this] {
        if (ListInFront()) Filter->Start();
    });
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBox1->addAction(SaveAll_Action);
    ListBox1->addAction(Filter_Action);
    ExportAll_Action = new QAction("Export All Codes...", this);
    connect(ExportAll_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { ExportAllCodesClick(); }); });
    ListBox1->addAction(ExportAll_Action);
    SendAllCodes_Action = new QAction("Send All Codes to Emulator...", this);
    connect(SendAllCodes_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { SendAllCodesClick(); }); });
    ListBox1->addAction(SendAllCodes_Action);
    SearchCodes_Action = new QAction("Search Codes...", this);
    SearchCodes_Action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    SearchCodes_Action->setShortcutContext(Qt::WindowShortcut);
    connect(SearchCodes_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { SearchCodesClick(); }); });
    ListBox1->addAction(SearchCodes_Action);

    CopyCode_Action = new QAction("Copy Code", this);
    CopyCode_Action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ExportCodes_Action = new QAction("Export Codes...", this);
    ExportCodes_Action->setShortcut(Qt::CTRL | Qt::Key_E);
    SendCodes_Action = new QAction("Send Codes to Emulator...", this);
    SendCodes_Action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    for (QAction* Action : {CopyCode_Action, ExportCodes_Action, SendCodes_Action}) {
        Action->setShortcutContext(Qt::WindowShortcut);
        Action->setEnabled(false);
        addAction(Action);
    }
    connect(CopyCode_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { CopyCodeClick(); }); });
    connect(ExportCodes_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { ExportCodesClick(); }); });
    connect(SendCodes_Action, &QAction::triggered, this,
            [this] { RunHandler([this] { SendCodesClick(); }); });
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { ShowPageMenu(At); });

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
    Filter = new TListFilter(*this, *ListBox1);
    Filter->OnChoose = [this] { RunHandler([this] { View_ButtonClick(); }); };
    // View works while some game is shown, unless a download holds it off.
    Filter->OnChange = [this] {
        if (!View_Button->isHidden() && !Main_Form->Downloads.Fetching())
            View_Button->setEnabled(ListBox1->count() > 0);
    };

    Guarded([this] { FormCreate(); });
    MakeGrowable();
}

// The page and the list take the room the window gains; the buttons under them keep their
// distance to the bottom, View and Return to the right edge as well.
void TGameCode_Form::MakeGrowable() {
    const QSize Client = size();
    Anchors.Add(*Memo1, akLeft | akTop | akRight | akBottom, Client);
    Anchors.Add(*ListBox1, akLeft | akTop | akRight | akBottom, Client);
    Anchors.Add(*List_Button, akLeft | akBottom, Client);
    Anchors.Add(*View_Button, akRight | akBottom, Client);
    Anchors.Add(*Return_Button, akLeft | akRight | akBottom, Client);
    AllowGrowing(&TSettings::CodeBrowserPlace);

    Back_Action = new QAction("Return to the List", this);
    Back_Action->setShortcuts({Qt::ALT | Qt::Key_Left, Qt::Key_Backspace});
    Back_Action->setShortcutContext(Qt::WindowShortcut);
    connect(Back_Action, &QAction::triggered, this, [this] {
        if (PageToLeave()) RunHandler([this] { Return_ButtonClick(); });
    });
    addAction(Back_Action);
    Zoom = AddZoom(*Memo1);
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

// At a showing the list button; after a cancel or a failure, what is in front: the list with its
// rows (Enter opens the page again), else a page's Return, else the list button.
QWidget* TGameCode_Form::FirstFocus() {
    if (ListInFront() && ListBox1->count() > 0) return ListBox1;
    if (!Return_Button->isHidden() && Return_Button->isEnabled()) return Return_Button;
    return List_Button;
}

bool TGameCode_Form::PageToLeave() const {
    return !HandlerRunning() && !Return_Button->isHidden() && Return_Button->isEnabled();
}

// Enter on the list opens the selected game's page, as a double click does.
void TGameCode_Form::keyPressEvent(QKeyEvent* Event) {
    const int Key = Event->key();
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
        (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        focusWidget() == ListBox1 && ListInFront()) {
        RunHandler([this] { ListBox1DblClick(); });
        return;
    }
    TModalWindow::keyPressEvent(Event);
}

// The page is a document rather than a field: Backspace there goes back to the list, as it does
// on the buttons, instead of the page claiming it for editing.
bool TGameCode_Form::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Memo1 && Event->type() == QEvent::ShortcutOverride) {
        const auto& Key = static_cast<const QKeyEvent&>(*Event);
        if (Key.key() == Qt::Key_Backspace && Key.modifiers() == Qt::NoModifier) return true;
    }
    return TModalWindow::eventFilter(Watched, Event);
}

// Escape on a page goes back to the list, as Return does; elsewhere it cancels a download or
// closes the window.
void TGameCode_Form::reject() {
    if (PageToLeave()) {
        RunHandler([this] { Return_ButtonClick(); });
        return;
    }
    TModalWindow::reject();
}

// The status bar stays along the bottom edge; once shown, the console's picture fills the rest.
void TGameCode_Form::FitToClientArea() {
    StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    QLabel* Current = CurrentPicture();
    if (isVisible() && Current && !Current->isHidden()) {
        Current->setGeometry(0, 0, width(), height() - StatusBarHeight);
        // The console's name and "CODE BROWSER" stand in the top left corner, above the list.
        const QSize First = minimumSize() - QSize(0, StatusBarHeight);
        FitBackdrop(*Current, First, {{First.width() / 2, First.width()}, {false, true}},
                    {{56, First.height()}, {false, true}});
    }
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
    Filter->ListInFront(!PageInFront && !ListBox1->isHidden());
}

bool TGameCode_Form::ListInFront() const {
    return !ListBox1->isHidden() && ListBox1->focusPolicy() != Qt::NoFocus;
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
    Filter->Clear();
    ListBox1->clear();
    Memo1->clear();
    KeepPageCodes({});
    SetStatusText(*StatusBar1, {});
    List_Button->SetCaption("Get List of " + ConsoleCode + " Games");
    Return_Button->SetCaption("Return to List of " + ConsoleName + " Games");
    setWindowTitle(QString::fromStdString(ConsoleName + " Code Browser"));
    SetState(Fresh);
}

// A list download that failed or was cancelled leaves the window as it was before it, so that
// "Get List" can be tried again.
void TGameCode_Form::List_ButtonClick() {
    Filter->Clear();  // a new list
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
    Filter->FoldNames();
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    ShowOfflineNote();
}

std::string TGameCode_Form::PageUrl(const std::string& File) {
    return CodePageUrl(ConsoleCode, File);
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
    const int Entry = ListBox1->Entry(Row);
    if (Entry < 0 || Entry + 1 >= GameFiles->Count()) return;
    const std::string File = GameFiles->Get(Entry + 1);
    if (!HasCodePage(File)) {
        SetStatusText(*StatusBar1, ListBox1->Text(Row) + " has no code page");
        return;
    }
    const std::string Url = PageUrl(File);
    Find->Stop();
    KeepPageCodes({});
    FPageGame = ListBox1->Text(Row).toStdString();
    SetState(PageLoading);
    try {
        NamingFailure({"the code page of " + FPageGame, "page"}, Url, *Main_Form->HttpCli1, [&] {
            KeepPageCodes(FetchCodePage(Main_Form->Downloads, Url, *Memo1, StatusBar1));
        });
    } catch (const EDownloadCancelled&) {
        SetState(ListAgain);
        throw;
    } catch (...) {
        SetState(PageShown);
        throw;
    }
    SetState(PageShown);
    if (PageCodes.empty()) SetStatusText(*StatusBar1, "No codes found on this page");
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
// Every game shown with a page counts once; View stays off while the pages download.
void TGameCode_Form::SaveAllPagesClick() {
    if (!ListInFront() || ListBox1->count() == 0) return;
    if (Main_Form->Downloads.Offline()) {
        SetStatusText(*StatusBar1, "Working offline: pages cannot be saved");
        return;
    }
    const std::vector<TPageToSave> Pages = ShownPages();
    TSaveAllResult Result;
    WithViewOff([&] { Result = SaveAllPages(Main_Form->Downloads, Pages, StatusBar1); });
    // The status bar shows what fits; the box names every page that failed.
    const std::string Report = SaveAllReport(Result);
    if (!Report.empty()) MessageBoxA(nullptr, Report.c_str(), ProgramName, MB_OK | MB_ICONERROR);
}

void TGameCode_Form::KeepPageCodes(const std::string& Page) {
    PageCodes = Page.empty() ? std::vector<TCode>()
                             : ReadRunPageCodes(Page, static_cast<TCodeGrammar>(ConsoleIndex));
    CopyCode_Action->setEnabled(!PageCodes.empty());
    ExportCodes_Action->setEnabled(!PageCodes.empty());
    SendCodes_Action->setEnabled(!PageCodes.empty());
}

// The text view's own menu, with the page's codes at hand below it.
void TGameCode_Form::ShowPageMenu(const QPoint& At) {
    std::unique_ptr<QMenu> Menu(Memo1->createStandardContextMenu());
    Menu->addSeparator();
    Menu->addAction(CopyCode_Action);
    Menu->addAction(ExportCodes_Action);
    Menu->addAction(SendCodes_Action);
    Menu->exec(Memo1->viewport()->mapToGlobal(At));
}

// The line of the selection's start, or of the cursor: the view does not wrap, so the line
// under the cursor is the page's line.
void TGameCode_Form::CopyCodeClick() {
    if (PageCodes.empty() || Memo1->isHidden()) return;
    QTextCursor At = Memo1->textCursor();
    At.setPosition(At.selectionStart());
    At.select(QTextCursor::LineUnderCursor);
    const TCode* Code = CodeAtLine(PageCodes, At.selectedText());
    if (!Code) Code = &PageCodes.front();
    QGuiApplication::clipboard()->setText(CodeLinesText(*Code));
    SetStatusText(*StatusBar1, "Copied " + QString::fromStdString(Code->Name));
}

void TGameCode_Form::ExportCodesClick() {
    if (PageCodes.empty() || Memo1->isHidden()) return;
    if (!ExportCodes_Form) ExportCodes_Form = new TExportCodes_Form(this);
    ExportCodes_Form->Load(FPageGame, PageCodes, static_cast<TCodeGrammar>(ConsoleIndex),
                           StatusBar1);
    ExportCodes_Form->exec();
}

void TGameCode_Form::SendCodesClick() {
    if (PageCodes.empty() || Memo1->isHidden()) return;
    if (!SendCodes_Form) SendCodes_Form = new TSendCodes_Form(this);
    SendCodes_Form->LoadPage(FPageGame, PageCodes, static_cast<TCodeGrammar>(ConsoleIndex),
                             StatusBar1);
    SendCodes_Form->exec();
}

// The files are chosen first, in the window; then the pages are read as Export All reads them.
void TGameCode_Form::SendAllCodesClick() {
    if (!ListInFront() || ListBox1->count() == 0) return;
    const std::vector<TPageToSave> Pages = ShownPages();
    const auto Grammar = static_cast<TCodeGrammar>(ConsoleIndex);
    if (!SendCodes_Form) SendCodes_Form = new TSendCodes_Form(this);
    TSendCodes_Form& Chosen = *SendCodes_Form;
    Chosen.LoadList(Pages, Grammar);
    if (Chosen.exec() != QDialog::Accepted) return;
    TSendAllResult Result;
    WithViewOff([&] {
        Result = SendAllCodes(Main_Form->Downloads, Pages, Grammar, Chosen.Sender(),
                              [&](size_t Index) { return Chosen.CheckedFor(Index); },
                              Chosen.Enable(), StatusBar1);
    });
    ShowSendEnd(Result, Chosen.Sender().Emulator(), StatusBar1);
}

// The folder used last while it is there, else one in the user's documents: never the working
// folder, which a script may run the program in and remove afterwards.
QString ProposedExportFolder(const std::string& Remembered, const QString& Documents) {
    const QString Last = QString::fromStdString(Remembered);
    if (!Last.isEmpty() && QFileInfo(Last).isDir()) return Last;
    return QDir(Documents.isEmpty() ? QDir::homePath() : Documents).filePath("Kelvara codes");
}

bool TGameCode_Form::AskExportTarget(QString& Folder, TCheatFormat& Format) {
    Folder = ProposedExportFolder(SavedSettings().ExportFolder,
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The dialog opens in the folder proposed, so it must be there.
    QDir().mkpath(Folder);
    if (OnAskExportTarget) return OnAskExportTarget(Folder, Format);
    QStringList Names = {"RetroArch", "Text"};
    if (ConsoleIndex == PSXConsole) Names.insert(1, "DuckStation");
    bool Chosen = false;
    const QString Name =
        QInputDialog::getItem(this, "Export All Codes", "Format:", Names, 0, false, &Chosen);
    if (!Chosen) return false;
    Format = *CheatFormatNamed(Name.toLower().toStdString());
    Folder = QFileDialog::getExistingDirectory(this, "Export All Codes into", Folder);
    return !Folder.isEmpty();
}

// On the same road as Save All Pages: the pages' copies brought up to date, then read.
void TGameCode_Form::ExportAllCodesClick() {
    if (!ListInFront() || ListBox1->count() == 0) return;
    QString Folder;
    TCheatFormat Format = TCheatFormat::RetroArch;
    if (!AskExportTarget(Folder, Format)) return;
    Folder = QFileInfo(Folder).absoluteFilePath();
    TSettings Remembered = SavedSettings();
    Remembered.ExportFolder = Folder.toStdString();
    RememberSettings(Remembered);
    WithViewOff([&] {
        ExportAllCodes(Main_Form->Downloads, ShownPages(),
                       static_cast<TCodeGrammar>(ConsoleIndex), Format, Folder.toStdString(),
                       StatusBar1);
    });
}

std::vector<TPageToSave> TGameCode_Form::ShownPages() const {
    QStringList Names;
    std::vector<int> Entries;
    for (int Row = 0; Row < ListBox1->count(); ++Row) {
        Names << ListBox1->Text(Row);
        Entries.push_back(ListBox1->Entry(Row));
    }
    return PagesOfList(Names, Entries, *GameFiles, ConsoleCode);
}

void TGameCode_Form::WithViewOff(const std::function<void()>& Run) {
    const bool ViewEnabled = View_Button->isEnabled();
    View_Button->setEnabled(false);
    struct TEnableAgain {
        TGradButton* Button;
        bool Enabled;
        ~TEnableAgain() { Button->setEnabled(Enabled); }
    } EnableAgain{View_Button, ViewEnabled};
    Run();
}

std::vector<TPageToSave> TGameCode_Form::ListedPages() const {
    if (ListBox1->EntryCount() == 0) return {};
    return PagesOfList(ListBox1->AllText().split('\n'), *GameFiles, ConsoleCode);
}

// The index is read afresh at each opening: Save All Pages or another instance may have added
// copies since.
void TGameCode_Form::SearchCodesClick() {
    if (ListBox1->count() == 0) return;
    if (!SearchCodes_Form) SearchCodes_Form = new TSearchCodes_Form(this);
    SearchCodes_Form->Load(Main_Form->Downloads, ListedPages(),
                           static_cast<TCodeGrammar>(ConsoleIndex));
    SearchCodes_Form->exec();
    if (const std::optional<TCodeEntry> Chosen = SearchCodes_Form->Chosen()) OpenCode(*Chosen);
}

void TGameCode_Form::OpenCode(const TCodeEntry& Entry) {
    // The game's first entry with a page, as the search took its page; one the filter hides
    // comes back with the whole list.
    const QString Game = QString::fromStdString(Entry.Game);
    const QStringList Names = ListBox1->AllText().split('\n');
    for (int Each = 0; Each < ListBox1->EntryCount() && Each + 1 < GameFiles->Count(); ++Each) {
        if (Names[Each] != Game || !HasCodePage(GameFiles->Get(Each + 1))) continue;
        if (ListBox1->RowOf(Each) < 0) Filter->Clear();
        ListBox1->setCurrentRow(ListBox1->RowOf(Each));
        View_ButtonClick();
        SelectCode(Entry.Code);
        return;
    }
}

void TGameCode_Form::SelectCode(const TCode& Code) {
    QTextDocument& Page = *Memo1->document();
    QTextCursor Start = Page.find(QString::fromStdString(Code.Name));
    if (Start.isNull() && !Code.Lines.empty())
        Start = Page.find(QString::fromStdString(Code.Lines.front()));
    if (Start.isNull()) return;
    if (!Code.Lines.empty()) {
        const QTextCursor Last =
            Page.find(QString::fromStdString(Code.Lines.back()), Start.selectionStart());
        if (!Last.isNull()) {
            const int End = Last.selectionEnd();
            Start.setPosition(Start.selectionStart());
            Start.setPosition(End, QTextCursor::KeepAnchor);
        }
    }
    Memo1->setTextCursor(Start);
    Memo1->ensureCursorVisible();
    if (!Memo1->isHidden()) Memo1->setFocus();
}
