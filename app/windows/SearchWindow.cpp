/*
 * Runs the code search over the offline copies of a list's pages. Load stores the downloads, the
 * pages and the grammar, then ReadHeldCodes reads whatever copies exist into FLoaded, counts the
 * pages not held and runs the query. Typing reruns QueryChanged, which hands FResults a pointer
 * into FLoaded. For that reason FLoaded is only replaced after the results have been emptied.
 * Fetch Them saves the missing or damaged pages and reads the copies again, and choosing a result
 * stores a copy of its entry in FChosen and closes the window.
 */
#include "app/windows/SearchWindow.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <unordered_set>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/RunPageCodes.h"
#include "app/documents/SaveAllPages.h"
#include "app/windows/SearchResults.h"
#include "app/windows/StatusBar.h"

// The status bar sits outside the layout, at the window's foot, and the layout's bottom margin
// leaves room for it.
TSearchCodes_Form::TSearchCodes_Form(QWidget* Parent) : TModalWindow(Parent) {
    SetClientArea(560, 360);
    setWindowTitle("Search Codes");
    Query_Edit = new QLineEdit(this);
    Query_Edit->setPlaceholderText("Words to find in the games, the codes' names and lines");
    Query_Edit->setAccessibleName("Words to find");
    FResults = new TSearchResults(this);
    Results_View = new QTreeView(this);
    Results_View->setModel(FResults);
    Results_View->setRootIsDecorated(false);
    Results_View->setUniformRowHeights(true);
    Results_View->setAllColumnsShowFocus(true);
    Results_View->setItemDelegate(new TMarkedCellDelegate(Results_View));
    Results_View->header()->resizeSection(0, 170);
    Results_View->header()->resizeSection(1, 190);
    Missing_Label = new QLabel(this);
    Fetch_Button = new QPushButton("Fetch Them", this);
    StatusBar1 = NewStatusBar(this);

    auto* MissingRow = new QHBoxLayout;
    MissingRow->addWidget(Missing_Label, 1);
    MissingRow->addWidget(Fetch_Button);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(8, 8, 8, StatusBarHeight + 4);
    Column->addWidget(Query_Edit);
    Column->addWidget(Results_View, 1);
    Column->addLayout(MissingRow);
    StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);

    // Every edit of the query searches again at once.
    connect(Query_Edit, &QLineEdit::textChanged, this, [this] { QueryChanged(); });
    connect(Query_Edit, &QLineEdit::returnPressed, this, [this] { ChooseResult(); });
    connect(Results_View, &QTreeView::activated, this, [this] { ChooseResult(); });
    connect(Fetch_Button, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Fetch_ButtonClick(); }); });
    // The filter lets Up, Down, Page Up and Page Down typed in the field move through the results
    // instead.
    Query_Edit->installEventFilter(this);
}

TSearchCodes_Form::~TSearchCodes_Form() = default;

void TSearchCodes_Form::Load(TDocumentDownloads& Downloads, std::vector<TPageToSave> Pages,
                             TCodeGrammar Grammar) {
    FDownloads = &Downloads;
    FPages = std::move(Pages);
    // The reader of copies is kept across openings and made anew only on the first load or when
    // the grammar changes, because its lambda captures the grammar by value.
    if (!FCodes || FGrammar != Grammar)
        FCodes.emplace([Grammar](std::string_view Page) { return ReadRunPageCodes(Page, Grammar); });
    FGrammar = Grammar;
    // Cleared so that Chosen reports only a choice made in this showing.
    FChosen.reset();
    ReadHeldCodes();
}

void TSearchCodes_Form::ReadHeldCodes() {
    // Emptied first: the model keeps a pointer to FLoaded.Index and positions in it, which would
    // point into the old codes once FLoaded is replaced below.
    FResults->Show(nullptr, {}, {});
    FLoaded = FDownloads->Copies() ? LoadHeldCodes(*FDownloads->Copies(), FPages, *FCodes)
                                   : TLoadedCodes{{}, {}, {}};
    // Without any copies at all, every page counts as missing.
    if (!FDownloads->Copies())
        for (const TPageToSave& Page : FPages) FLoaded.Missing.push_back(Page.Name);
    ShowMissing();
    QueryChanged();
}

// "12 of 340 pages are not saved yet", the damaged copies among them named.
void TSearchCodes_Form::ShowMissing() {
    // Damaged copies count as not held, so "12 of 340" includes them. The damaged pages are then
    // named after a semicolon.
    const size_t NotHeld = FLoaded.Missing.size() + FLoaded.Damaged.size();
    QString Text;
    if (NotHeld > 0)
        Text = QString("%1 of %2 pages are not saved yet").arg(NotHeld).arg(FPages.size());
    if (!FLoaded.Damaged.empty()) {
        QString Names;
        for (const std::string& Game : FLoaded.Damaged)
            Names += (Names.isEmpty() ? "" : ", ") + QString::fromStdString(Game);
        Text += QString("; damaged copies left out: %1").arg(Names);
    }
    Missing_Label->setText(Text);
    Missing_Label->setVisible(NotHeld > 0);
    Fetch_Button->setVisible(NotHeld > 0);
    // Offline, the button still shows but is disabled, and its tooltip says why.
    Fetch_Button->setEnabled(!FDownloads->Offline());
    Fetch_Button->setToolTip(FDownloads->Offline() ? "Working offline: pages cannot be fetched"
                                                   : QString());
}

void TSearchCodes_Form::QueryChanged() {
    const std::string Query = Query_Edit->text().toStdString();
    FResults->Show(&FLoaded.Index, FLoaded.Index.Search(Query), Query);
    // The first result becomes current so that Enter in the field chooses it straight away.
    if (FResults->rowCount() > 0) Results_View->setCurrentIndex(FResults->index(0, 0));
}

std::vector<TPageToSave> TSearchCodes_Form::PagesNotHeld() const {
    // One look-up a page: a list of 10,000 pages none of which is held stays one pass.
    std::unordered_set<std::string> Names(FLoaded.Missing.begin(), FLoaded.Missing.end());
    Names.insert(FLoaded.Damaged.begin(), FLoaded.Damaged.end());
    std::vector<TPageToSave> NotHeld;
    // Walks FPages rather than the names, so the pages keep the list's order and their full
    // details for saving.
    for (const TPageToSave& Page : FPages)
        if (Names.count(Page.Name)) NotHeld.push_back(Page);
    return NotHeld;
}

// Whatever came before a cancel or a failure is read as well.
void TSearchCodes_Form::Fetch_ButtonClick() {
    if (!FDownloads || FDownloads->Offline()) return;
    const std::vector<TPageToSave> NotHeld = PagesNotHeld();
    if (NotHeld.empty()) return;
    // Re-enabled by ShowMissing inside ReadHeldCodes, and only if the run is not offline.
    Fetch_Button->setEnabled(false);
    try {
        SaveAllPages(*FDownloads, NotHeld, StatusBar1);
    } catch (...) {
        // The pages saved before the exception are read too, and the exception then goes on to the
        // caller.
        ReadHeldCodes();
        throw;
    }
    ReadHeldCodes();
}

void TSearchCodes_Form::ChooseResult() {
    const QModelIndex Current = Results_View->currentIndex();
    if (!Current.isValid()) return;
    // Copies the entry, so Chosen stays valid after the index is read again or the window is
    // reused.
    FChosen = FLoaded.Index.Entry(FResults->EntryAt(Current.row()));
    accept();
}

// Up and Down in the field move through the results, so that the hands stay on the keys.
bool TSearchCodes_Form::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Query_Edit && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp ||
            Key == Qt::Key_PageDown) {
            // The view moves its current row as if it had the key. Returning true keeps the key
            // from the field; every other key goes on to the base filter.
            QCoreApplication::sendEvent(Results_View, Event);
            return true;
        }
    }
    return TModalWindow::eventFilter(Watched, Event);
}
