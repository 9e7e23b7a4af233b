#include "app/windows/ImageButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <limits>

TImageButton::TImageButton(const QString& PictureFile, const QString& Label, QWidget* Parent)
    : QAbstractButton(Parent), FPicture(PictureFile) {
    setAccessibleName(Label);
    setToolTip(Label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize TImageButton::sizeHint() const {
    return FPicture.size();
}

void TImageButton::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.drawPixmap(isDown() ? QPoint(1, 1) : QPoint(0, 0), FPicture);
    if (underMouse() && isEnabled()) {
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        P.drawRoundedRect(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0), 7, 7);
        P.setRenderHint(QPainter::Antialiasing, false);
    }
    if (FocusMarked()) {
        // White dots over the picture's dark rim, inside the mouse's outline.
        P.setPen(QPen(Qt::white, 1, Qt::DotLine));
        P.setBrush(Qt::NoBrush);
        P.drawRect(QRect(3, 3, width() - 7, height() - 7));
    }
}

void TImageButton::enterEvent(QEnterEvent* Event) {
    QAbstractButton::enterEvent(Event);
    update();
}

void TImageButton::leaveEvent(QEvent* Event) {
    QAbstractButton::leaveEvent(Event);
    update();
}

// Space is the base class's (pressed while held, a click on its release); Enter clicks at once.
void TImageButton::keyPressEvent(QKeyEvent* Event) {
    const int Key = Event->key();
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Event->modifiers() == Qt::NoModifier) {
        if (!Event->isAutoRepeat()) click();
        return;
    }
    if (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down) {
        if (TImageButton* Next = NeighbourToward(Key)) Next->setFocus(Qt::TabFocusReason);
        return;
    }
    QAbstractButton::keyPressEvent(Event);
}

// A window that becomes active again gives the focus back as it was, mark and all.
void TImageButton::focusInEvent(QFocusEvent* Event) {
    QAbstractButton::focusInEvent(Event);
    const Qt::FocusReason Reason = Event->reason();
    if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
        FKeyboardFocus = Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason ||
                         Reason == Qt::ShortcutFocusReason;
    update();
}

void TImageButton::focusOutEvent(QFocusEvent* Event) {
    QAbstractButton::focusOutEvent(Event);
    update();
}

// Along the arrow's axis first: a step across it counts twice, so that Down from the end of the
// longer row lands on the end of the shorter one rather than on its start.
TImageButton* TImageButton::NeighbourToward(int Key) const {
    if (!parentWidget()) return nullptr;
    const QPoint Dir = Key == Qt::Key_Left    ? QPoint(-1, 0)
                       : Key == Qt::Key_Right ? QPoint(1, 0)
                       : Key == Qt::Key_Up    ? QPoint(0, -1)
                                              : QPoint(0, 1);
    const QPoint From = geometry().center();
    TImageButton* Best = nullptr;
    int BestScore = std::numeric_limits<int>::max();
    for (TImageButton* B :
         parentWidget()->findChildren<TImageButton*>(Qt::FindDirectChildrenOnly)) {
        if (B == this || !B->isVisible() || !B->isEnabled()) continue;
        const QPoint D = B->geometry().center() - From;
        const int Along = D.x() * Dir.x() + D.y() * Dir.y();
        if (Along <= 0) continue;
        const int Across = Dir.x() != 0 ? std::abs(D.y()) : std::abs(D.x());
        if (const int Score = Along + 2 * Across; Score < BestScore) {
            BestScore = Score;
            Best = B;
        }
    }
    return Best;
}
