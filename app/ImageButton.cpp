/*
 * A picture-only button that draws its pixmap and, while it is hovered and enabled, a rounded
 * outline.
 */
#include "app/ImageButton.h"

#include <QPainter>

TImageButton::TImageButton(const QString& PictureFile, const QString& Label, QWidget* Parent)
    : QAbstractButton(Parent), FPicture(PictureFile) {
    setAccessibleName(Label);
    setToolTip(Label);
    // The button never takes keyboard focus; it is worked with the mouse.
    setFocusPolicy(Qt::NoFocus);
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
        // The 1.5 inset keeps the 1.5-pixel pen inside the widget's edges.
        P.drawRoundedRect(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0), 7, 7);
    }
}

void TImageButton::enterEvent(QEnterEvent* Event) {
    // Repaints so that the outline appears as soon as underMouse changes.
    QAbstractButton::enterEvent(Event);
    update();
}

void TImageButton::leaveEvent(QEvent* Event) {
    QAbstractButton::leaveEvent(Event);
    update();
}
