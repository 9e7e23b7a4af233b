#include "app/windows/FindInPage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>

#include "app/windows/StatusBar.h"

namespace {
constexpr int FieldWidth = 160;
constexpr int FieldHeight = 21;

// The field keeps Enter, Shift+Enter and Escape for itself: the window would otherwise take
// Escape as a close.
class TFindField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(bool Backward)> OnEnter;
    std::function<void()> OnEscape;

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        if (Event->key() == Qt::Key_Escape) return OnEscape();
        if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
            return OnEnter(Event->modifiers() & Qt::ShiftModifier);
        QLineEdit::keyPressEvent(Event);
    }
};
}  // namespace

TFindInPage::TFindInPage(QWidget& Window, QPlainTextEdit& Page, QStatusBar* Status)
    : QObject(&Window), FPage(Page), FStatus(Status) {
    auto* Field = new TFindField(&Window);
    Field->setPlaceholderText("Find");
    Field->setAccessibleName("Find in page");
    Field->OnEnter = [this](bool Backward) { FindNext(Backward); };
    Field->OnEscape = [this] { Stop(); };
    Field->hide();
    FField = Field;
    connect(FField, &QLineEdit::textEdited, this, [this] { FindAsTyped(); });

    const struct {
        QKeySequence Keys;
        std::function<void()> Act;
    } Shortcuts[] = {
        {QKeySequence::Find, [this] { Start(); }},
        {Qt::Key_F3, [this] { FField->text().isEmpty() ? Start() : void(FindNext()); }},
        {Qt::SHIFT | Qt::Key_F3, [this] { FindNext(true); }},
    };
    for (const auto& S : Shortcuts) {
        auto* Shortcut = new QShortcut(S.Keys, &Window);
        connect(Shortcut, &QShortcut::activated, this, [this, Act = S.Act] {
            if (PageInUse() || FField->hasFocus()) Act();
        });
    }
}

// The page is in front and takes the keyboard only while it is the window's page view.
bool TFindInPage::PageInUse() const {
    return FPage.isVisible() && FPage.focusPolicy() != Qt::NoFocus;
}

void TFindInPage::PlaceField() {
    const QRect Page = FPage.geometry();
    const int ScrollBar = FPage.verticalScrollBar()->isVisible() ? FPage.verticalScrollBar()->width()
                                                                 : 0;
    FField->setGeometry(Page.right() - ScrollBar - FieldWidth, Page.top() + 1, FieldWidth,
                        FieldHeight);
}

void TFindInPage::Start() {
    PlaceField();
    FField->show();
    FField->raise();
    FField->setFocus();
    FField->selectAll();
}

void TFindInPage::Stop() {
    if (FField->isHidden()) return;
    FField->hide();
    if (FStatus) SetStatusText(*FStatus, {});
    if (PageInUse()) FPage.setFocus();
}

bool TFindInPage::FindNext(bool Backward) {
    const QString Text = FField->text();
    if (Text.isEmpty()) return false;
    const QTextDocument::FindFlags Flags = Backward ? QTextDocument::FindBackward
                                                    : QTextDocument::FindFlags();
    bool Found = FPage.find(Text, Flags);
    if (!Found) {
        // Round the end: from the other end of the page, keeping the old place if none is found.
        const QTextCursor Was = FPage.textCursor();
        FPage.moveCursor(Backward ? QTextCursor::End : QTextCursor::Start);
        Found = FPage.find(Text, Flags);
        if (!Found) FPage.setTextCursor(Was);
    }
    if (FStatus) SetStatusText(*FStatus, Found ? QString() : "\"" + Text + "\" not found");
    return Found;
}

// Typing searches again from where the current find starts, so that each letter narrows the
// same place down rather than moving on.
void TFindInPage::FindAsTyped() {
    QTextCursor From = FPage.textCursor();
    From.setPosition(From.selectionStart());
    FPage.setTextCursor(From);
    FindNext();
}
