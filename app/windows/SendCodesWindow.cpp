/*
 * Lets the player send codes to RetroArch or DuckStation. Load fills the emulator box with the
 * emulators the console fits, then Find builds a fresh TCodeSender and one row per game. MatchSome
 * then adds each game's content files in timed slices, driven by a single-shot timer. LoadPage
 * prepares one game whose checked codes this dialog sends itself; LoadList prepares many games
 * whose codes are sent elsewhere after the dialog is accepted. FContents holds, for each game row,
 * the contents added to it, and each file row stores its position there. Most steps end in
 * EnableSend, and ShowSendEnd reports a send's result in a status bar and a message box.
 */
#include "app/windows/SendCodesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/documents/DownloadFailure.h"
#include "app/emulators/SendAllCodes.h"
#include "app/emulators/SendReport.h"
#include "app/windows/CodeChecks.h"
#include "app/windows/StatusBar.h"
#include "app/windows/WindowsFont.h"
#include "codes/CheatFormats.h"
#include "platform/Windows.h"

namespace {

// Matching a long list's games takes a while: a slice at a time, the window answering between.
constexpr qint64 MatchSliceMs = 30;
// The box names this many files and games, then says how many more there are.
constexpr size_t MostBoxLines = 20;
// Playlists that could not be read, named under the folder.
constexpr size_t MostProblems = 3;

// Reads the bytes as UTF-8, as QString::fromStdString does.
QString Text(const std::string& Bytes) {
    return QString::fromStdString(Bytes);
}

// Paths go to the emulators as the file system's bytes, not as text, and come back the same way.
std::string PathOf(const QString& Path) {
    // encodeName gives the file system's byte form of the path and decodeName reverses it, so a
    // path chosen in a dialog reaches the sender byte for byte.
    return QFile::encodeName(Path).toStdString();
}
QString PathShown(const std::string& Path) {
    return QFile::decodeName(QByteArray::fromStdString(Path));
}

// The emulators' refusals advise the command line's option; here Browse names the place.
QString RefusalShown(const std::string& Refusal) {
    // Replaces only a trailing "; name it with" followed by a double-dash option of lowercase
    // letters and hyphens and, optionally, a space and an uppercase word. Any other refusal is
    // shown unchanged.
    static const QRegularExpression Option("; name it with --[a-z-]+( [A-Z]+)?$");
    return Text(Refusal).replace(Option, "; name it with Browse...");
}

// Among a game's child rows, file rows are made checkable, while the note that nothing was found
// has only ItemIsEnabled.
bool IsContent(const QTreeWidgetItem& Item) {
    return (Item.flags() & Qt::ItemIsUserCheckable) != 0;
}

}  // namespace

TSendCodes_Form::TSendCodes_Form(QWidget* Parent)
    : QDialog(Parent), FPlaces(TEmulatorPlaces::FromEnvironment()) {
    setWindowTitle("Send Codes to Emulator");
    setFont(WindowsFont("MS Sans Serif", -11));
    Emulator_Box = new QComboBox(this);
    Place_Label = new QLabel(this);
    Place_Label->setTextFormat(Qt::PlainText);
    Place_Label->setWordWrap(true);
    Place_Button = new QPushButton("&Browse...", this);
    Codes_List = new TCodeChecks(this);
    Games_Tree = new QTreeWidget(this);
    Games_Tree->setHeaderLabels({"Title", "File"});
    Games_Tree->setMinimumSize(460, 120);
    Games_Tree->header()->resizeSection(0, 240);
    AddFile_Button = new QPushButton("&Add File...", this);
    Enable_Check = new QCheckBox("&Turn these codes on", this);
    Send_Button = new QPushButton("Send", this);
    Send_Button->setDefault(true);
    Cancel_Button = new QPushButton("Cancel", this);
    // Each timeout runs one more slice of matching.
    FMatching = new QTimer(this);
    FMatching->setSingleShot(true);

    auto* Form = new QFormLayout;
    Form->addRow("&Emulator:", Emulator_Box);
    auto* PlaceRow = new QHBoxLayout;
    PlaceRow->addWidget(Place_Label, 1);
    PlaceRow->addWidget(Place_Button, 0, Qt::AlignTop);
    Codes_Label = new QLabel("C&odes:", this);
    Codes_Label->setBuddy(Codes_List);
    auto* GamesLabel = new QLabel("&Games and their files:", this);
    GamesLabel->setBuddy(Games_Tree);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(AddFile_Button);
    Buttons->addWidget(Enable_Check);
    Buttons->addStretch(1);
    Buttons->addWidget(Send_Button);
    Buttons->addWidget(Cancel_Button);
    auto* Column = new QVBoxLayout(this);
    Column->addLayout(Form);
    Column->addLayout(PlaceRow);
    Column->addWidget(Codes_Label);
    Column->addWidget(Codes_List, 1);
    Column->addWidget(GamesLabel);
    Column->addWidget(Games_Tree, 1);
    Column->addLayout(Buttons);

    // A different emulator means different places and files, so everything is found again.
    connect(Emulator_Box, &QComboBox::currentIndexChanged, this, [this] { Find(); });
    connect(Place_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { Place_ButtonClick(); }); });
    connect(AddFile_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { AddFile_ButtonClick(); }); });
    connect(Send_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { Send_ButtonClick(); }); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // Checking or unchecking a code or a file decides again whether Send can be pressed.
    connect(Codes_List, &QListWidget::itemChanged, this, [this] { EnableSend(); });
    connect(Games_Tree, &QTreeWidget::itemChanged, this, [this] { EnableSend(); });
    connect(FMatching, &QTimer::timeout, this, [this] { MatchSome(); });
}

TSendCodes_Form::~TSendCodes_Form() = default;

void TSendCodes_Form::LoadPage(const std::string& Game, const std::vector<TCode>& Codes,
                               TCodeGrammar Console, QStatusBar* Status) {
    // In page mode Send sends FGame's checked files and codes itself, and the status bar gets the
    // summary.
    FPageMode = true;
    FGame = Game;
    FStatus = Status;
    FSender.reset();  // found again for this console
    Codes_List->Load(Codes);
    Codes_Label->show();
    Codes_List->show();
    // The page's one game becomes game row 0, which Send_ButtonClick reads.
    Load({Game}, Console);
}

void TSendCodes_Form::LoadList(const std::vector<TPageToSave>& Games, TCodeGrammar Console) {
    // In list mode no codes are picked here, and Send only accepts the dialog.
    FPageMode = false;
    FStatus = nullptr;
    FSender.reset();
    Codes_List->Load({});
    Codes_Label->hide();
    Codes_List->hide();
    std::vector<std::string> Names;
    for (const TPageToSave& Game : Games) Names.push_back(Game.Name);
    Load(Names, Console);
}

// The emulator chosen last stays chosen while the console has it: DuckStation runs only the
// Playstation's games.
void TSendCodes_Form::Load(const std::vector<std::string>& Games, TCodeGrammar Console) {
    FGames = Games;
    FConsole = Console;
    const QVariant Chosen = Emulator_Box->currentData();
    {
        // Blocked so that clearing and refilling the box does not run Find for each change; Find
        // runs once, below.
        const QSignalBlocker Quiet(Emulator_Box);
        Emulator_Box->clear();
        Emulator_Box->addItem("RetroArch", static_cast<int>(TEmulator::RetroArch));
        if (CheatFormatFits(TCheatFormat::DuckStation, Console))
            Emulator_Box->addItem("DuckStation", static_cast<int>(TEmulator::DuckStation));
        // findData gives -1 when the earlier emulator is not offered for this console, and
        // std::max then picks RetroArch. For example, DuckStation chosen last and a console it
        // does not fit gives RetroArch.
        Emulator_Box->setCurrentIndex(std::max(0, Emulator_Box->findData(Chosen)));
    }
    Find();
}

TEmulator TSendCodes_Form::Emulator() const {
    // The box's data is the TEmulator value stored as an int by Load.
    return static_cast<TEmulator>(Emulator_Box->currentData().toInt());
}

// The player's folders and files are read afresh at each finding: they may have changed since.
void TSendCodes_Form::Find() {
    // A slice still pending from an earlier finding must not go on writing into the rebuilt tree.
    FMatching->stop();
    FSender = std::make_unique<TCodeSender>(Emulator(), FConsole, FPlaces);
    {
        const QSignalBlocker Quiet(Games_Tree);
        Games_Tree->clear();
        for (const std::string& Game : FGames) new QTreeWidgetItem(Games_Tree, {Text(Game)});
    }
    // One empty list of contents per game row, in the same order as the rows.
    FContents.assign(FGames.size(), {});
    // When the sender refuses, every game counts as already matched, so MatchSome adds no files
    // and only shows the refusal.
    FMatched = FSender->Refusal().empty() ? 0 : FGames.size();
    MatchSome();
}

bool TSendCodes_Form::Matching() const {
    return FMatched < FGames.size();
}

// Exact titles come checked, near ones unchecked for the player to confirm; a game with neither
// says why nothing is offered.
void TSendCodes_Form::MatchSome() {
    QElapsedTimer Clock;
    Clock.start();
    {
        const QSignalBlocker Quiet(Games_Tree);
        // The clock starts near zero, so each slice matches at least one game. A slice stops after
        // the game that passes 30 ms.
        while (Matching() && Clock.elapsed() < MatchSliceMs) {
            // FMatched is also the index of the next game row, since Find added one row per game
            // in FGames' order.
            QTreeWidgetItem& Game = *Games_Tree->topLevelItem(static_cast<int>(FMatched));
            const TContentMatches Found = FSender->Matches(FGames[FMatched]);
            for (const TContent& Content : Found.Exact) AddContent(Game, Content, true);
            for (const TContent& Content : Found.Near) AddContent(Game, Content, false);
            if (Found.Exact.empty() && Found.Near.empty()) {
                // The note takes the first column across the row and cannot be checked or
                // selected.
                auto* None = new QTreeWidgetItem(&Game, {Text(FSender->NoMatch(Found))});
                None->setFlags(Qt::ItemIsEnabled);
                None->setFirstColumnSpanned(true);
            }
            Game.setExpanded(true);
            ++FMatched;
        }
    }
    // A zero timeout lets the window handle pending events before the next slice.
    if (Matching()) FMatching->start(0);
    ShowPlace();
    EnableSend();
}

void TSendCodes_Form::AddContent(QTreeWidgetItem& Game, const TContent& Content, bool Checked) {
    // The game's position among the top-level rows picks its list in FContents.
    std::vector<TContent>& Contents = FContents[static_cast<size_t>(Games_Tree->indexOfTopLevelItem(&Game))];
    // A file of the player's takes the place of the word that none was found.
    for (int Child = Game.childCount() - 1; Child >= 0; --Child)
        if (!IsContent(*Game.child(Child))) delete Game.takeChild(Child);
    // Made whole before it joins the tree, which reports its changes.
    auto* Item = new QTreeWidgetItem({Text(Content.Title), PathShown(Content.Path)});
    // The row keeps its position in the game's list of contents. CheckedFor maps back through it,
    // not through the row's place among the children.
    Item->setData(0, Qt::UserRole, static_cast<qulonglong>(Contents.size()));
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    Item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    Item->setToolTip(0, PathShown(Content.Path));
    Item->setToolTip(1, PathShown(Content.Path));
    Contents.push_back(Content);
    Game.addChild(Item);
}

std::vector<TContent> TSendCodes_Form::CheckedFor(size_t Game) const {
    std::vector<TContent> Checked;
    // A game beyond FContents yields no files; row 0 is the only game in page mode.
    const QTreeWidgetItem* Item = Game < FContents.size() ? Games_Tree->topLevelItem(static_cast<int>(Game)) : nullptr;
    for (int Child = 0; Item && Child < Item->childCount(); ++Child) {
        const QTreeWidgetItem& Content = *Item->child(Child);
        if (IsContent(Content) && Content.checkState(0) == Qt::Checked)
            Checked.push_back(FContents[Game][Content.data(0, Qt::UserRole).toULongLong()]);
    }
    return Checked;
}

bool TSendCodes_Form::Enable() const {
    return Enable_Check->isChecked();
}

// The refusal, else where the codes go and what could not be read there.
void TSendCodes_Form::ShowPlace() {
    // Only called after Find, which always makes the sender.
    const TCodeSender& Sender = *FSender;
    QString Shown;
    if (!Sender.Refusal().empty()) {
        Shown = RefusalShown(Sender.Refusal());
    } else if (Matching()) {
        // For example, "Finding the games' files: 30 of 400" after the first slice of a 400-game
        // list.
        Shown = QString("Finding the games' files: %1 of %2").arg(FMatched).arg(FGames.size());
    } else {
        Shown = "Codes go into " + PathShown(Sender.Folder());
        const std::vector<std::string>& Problems = Sender.Problems();
        // At most three problems are named: five problems give three lines and "and 2 more".
        for (size_t K = 0; K < Problems.size() && K < MostProblems; ++K)
            Shown += "\n" + Text(Problems[K]);
        if (Problems.size() > MostProblems)
            Shown += QString("\nand %1 more").arg(Problems.size() - MostProblems);
    }
    Place_Label->setText(Shown);
    // The tooltip says what Browse asks for: a file for RetroArch, a folder for DuckStation.
    Place_Button->setToolTip(Emulator() == TEmulator::RetroArch
                                 ? "Name the retroarch.cfg RetroArch reads"
                                 : "Name DuckStation's data folder");
}

void TSendCodes_Form::EnableSend() {
    // Nothing can be added or sent while the sender refuses or games are still being matched.
    const bool Ready = FSender && FSender->Refusal().empty() && !Matching();
    bool AnyFile = false;
    // Stops at the first game with a checked file.
    for (size_t Game = 0; Ready && !AnyFile && Game < FGames.size(); ++Game)
        AnyFile = !CheckedFor(Game).empty();
    AddFile_Button->setEnabled(Ready && !FGames.empty());
    // A page must also have at least one code checked, while a list sends only once the dialog is
    // accepted.
    Send_Button->setEnabled(Ready && AnyFile && (!FPageMode || !Codes_List->Checked().empty()));
}

QString TSendCodes_Form::AskPath(const QString& Caption, bool Folder) {
    // When OnAskPath is set it answers in place of the file dialogs.
    if (OnAskPath) return OnAskPath(Caption, Folder);
    return Folder ? QFileDialog::getExistingDirectory(this, Caption, QDir::homePath())
                  : QFileDialog::getOpenFileName(this, Caption, QDir::homePath());
}

void TSendCodes_Form::Place_ButtonClick() {
    const bool RetroArch = Emulator() == TEmulator::RetroArch;
    const QString Path = AskPath(RetroArch ? "RetroArch's configuration (retroarch.cfg)"
                                           : "DuckStation's data folder",
                                 !RetroArch);
    // An empty path means the dialog was cancelled, and the places stay as they were.
    if (Path.isEmpty()) return;
    (RetroArch ? FPlaces.RetroArchConfig : FPlaces.DuckStationDir) = PathOf(Path);
    // Finds again with the new place, so the files and problems shown come from it.
    Find();
}

void TSendCodes_Form::AddFile_ButtonClick() {
    // A direct call is held to the same conditions as a click on the button.
    if (!AddFile_Button->isEnabled()) return;
    QTreeWidgetItem* Game = Games_Tree->currentItem();
    while (Game && Game->parent()) Game = Game->parent();
    // With no current row the first game is used; the button is only enabled when there are games,
    // so that row exists.
    if (!Game) Game = Games_Tree->topLevelItem(0);
    const QString Path = AskPath("A file for " + Game->text(0), false);
    if (Path.isEmpty()) return;
    // The file joins the game checked, replacing the note that none was found.
    AddContent(*Game, FSender->Named(PathOf(Path)), true);
    EnableSend();
}

// A page's codes are sent here; a list's by the code browser, which shows the progress.
void TSendCodes_Form::Send_ButtonClick() {
    if (!Send_Button->isEnabled()) return;
    if (!FPageMode) {
        // The caller sends a list's codes after the dialog closes.
        accept();
        return;
    }
    TSendResult Result;
    FSender->Send(FGame, CheckedFor(0), Codes_List->Checked(), Enable(), Result);
    // The dialog closes before any report box appears.
    accept();
    ShowSendEnd(Result, FSender->Emulator(), FStatus);
}

void ShowSendEnd(const TSendResult& Result, TEmulator Emulator, QStatusBar* Status) {
    if (Status) SetStatusText(*Status, Text(SendSummary(Result, Emulator)));
    const std::string Report = SendReportText(Result, Emulator, MostBoxLines);
    // With nothing to report there is no box, only the status text.
    if (Report.empty()) return;
    // The error icon marks a result with any game left out or any failure.
    const bool Failed = Result.GamesLeftOut > 0 || Result.Failures > 0;
    MessageBoxA(nullptr, Report.c_str(), ProgramName, Failed ? MB_OK | MB_ICONERROR : MB_OK);
}

void ShowSendEnd(const TSendAllResult& Result, TEmulator Emulator, QStatusBar* Status) {
    // A copy, so that the caller's result stays as it was when the page notes are added.
    TSendResult Sent = Result.Sent;
    // A page that could not be read leaves its game out, counted as the emulator's own left-out
    // games are.
    for (const std::string& Page : Result.Pages.Failed) {
        Sent.LeftOut.push_back(Page);
        ++Sent.GamesLeftOut;
    }
    if (const std::string Note = FromCopiesNote(Result.Pages); !Note.empty()) Sent.Notes.push_back(Note);
    for (const std::string& Stop : StopReasons(Result.Pages)) Sent.Notes.push_back(Stop);
    // Cancelled, the status bar keeps saying so; the box still names what was written before.
    if (Result.Cancelled) Sent.Notes.push_back("cancelled before every page was read");
    ShowSendEnd(Sent, Emulator, Result.Cancelled ? nullptr : Status);
}
