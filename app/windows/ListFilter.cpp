#include "app/windows/ListFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "app/windows/ListBox.h"
#include "app/windows/NameFilter.h"

namespace {
constexpr int FieldWidth = 160;
constexpr int FieldHeight = 21;

// A character that starts a filter: printable, not a blank (Space keeps selecting on the list),
// and typed without a command key.
bool StartsFilter(const QKeyEvent& Key) {
    const Qt::KeyboardModifiers Commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString Text = Key.text();
    return !(Key.modifiers() & Commands) && !Text.isEmpty() && Text.front().isPrint() &&
           !Text.front().isSpace();
}
}  // namespace

TListFilter::TListFilter(QWidget& Window, TListBox& List)
    : QObject(&Window), FList(List), FField(new QLineEdit(&Window)) {
    FField->setPlaceholderText("Filter");
    FField->setAccessibleName("Filter games");
    FField->hide();
    FField->installEventFilter(this);
    FList.installEventFilter(this);
    connect(FField, &QLineEdit::textChanged, this, [this] { ShowMatches(); });
    // A list arriving under a filter that is set is filtered at once.
    connect(FList.model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!FField->text().isEmpty()) ShowMatches();
    });
}

TListFilter::~TListFilter() = default;

bool TListFilter::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress) return false;
    auto& Key = static_cast<QKeyEvent&>(*Event);
    if (Watched == &FList) return ListKey(Key);
    if (Watched == FField) return FieldKey(Key);
    return false;
}

// Escape on the list clears a filter that is set; without one it closes the window as before.
bool TListFilter::ListKey(const QKeyEvent& Key) {
    if (Key.key() == Qt::Key_Escape && !FField->text().isEmpty()) {
        Clear();
        return true;
    }
    if (!StartsFilter(Key)) return false;
    Start(Key.text());
    return true;
}

// The field keeps Escape and Enter for itself (the window would take Escape as a close) and
// hands the list's moving keys on to the list.
bool TListFilter::FieldKey(QKeyEvent& Key) {
    switch (Key.key()) {
        case Qt::Key_Escape:
            Clear();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnChoose) OnChoose();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(&FList, &Key);
            return true;
        default:
            return false;
    }
}

// Inside the list's frame, as the find field lies inside the page's.
void TListFilter::PlaceField() {
    const QRect List = FList.geometry();
    const QScrollBar* Bar = FList.verticalScrollBar();
    const int ScrollBar = Bar->isVisible() ? Bar->width() : 0;
    FField->setGeometry(List.right() - ScrollBar - FieldWidth, List.bottom() - FieldHeight,
                        FieldWidth, FieldHeight);
}

void TListFilter::Start(const QString& Typed) {
    PlaceField();
    FField->show();
    FField->raise();
    FField->setFocus();
    if (Typed.isEmpty()) {
        FField->selectAll();
    } else {
        FField->end(false);
        FField->insert(Typed);
    }
}

void TListFilter::Clear() {
    const bool HadFocus = FField->hasFocus();
    FField->clear();
    FField->hide();
    if (HadFocus && FList.isVisible()) FList.setFocus();
}

void TListFilter::ListInFront(bool InFront) {
    if (!InFront || FField->text().isEmpty()) {
        FField->hide();
        return;
    }
    PlaceField();
    FField->show();
    FField->raise();
}

void TListFilter::FoldNames() {
    if (FNames && FNamesVersion == FList.ListVersion()) return;
    FNames = std::make_unique<TFoldedNames>(FList.AllText(), FList.EntryCount());
    FNamesVersion = FList.ListVersion();
}

// The view gets the rows found in one reset.
void TListFilter::ShowMatches() {
    const int Chosen = FList.Entry(FList.ItemIndex());
    const QStringList Words = QueryWords(FField->text());
    if (Words.isEmpty()) {
        FList.ShowAll();
    } else {
        FoldNames();
        FList.ShowOnly(FNames->Matching(Words));
    }
    if (const int Row = FList.RowOf(Chosen); Row >= 0)
        FList.setCurrentRow(Row);
    else if (FList.count() > 0)
        FList.setCurrentRow(0);
    if (OnChange) OnChange();
}
