#pragma once
#include <QAbstractButton>
#include <QPixmap>

// A flat button that shows a picture, which carries its label; no frame, no caption. Pressed, the
// picture moves one pixel down and right; under the mouse, a light outline marks it.
//
// The keyboard reaches it with Tab and Shift+Tab, and the arrow keys move to the nearest picture
// button of the same window in their direction (a mouse click leaves the focus where it is, as
// the gradient buttons' does). Space clicks on its release, Enter at once. A dotted focus mark
// shows only while it holds a focus that the keyboard gave it, so that the window at rest and
// under the mouse looks exactly as drawn. Assistive technology sees a button named by its label.
class TImageButton : public QAbstractButton {
public:
    TImageButton(const QString& PictureFile, const QString& Label, QWidget* Parent);
    QSize sizeHint() const override;

    // Whether the focus mark is drawn now.
    bool FocusMarked() const { return hasFocus() && FKeyboardFocus; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    // The nearest picture button among the siblings in the arrow's direction, or none.
    TImageButton* NeighbourToward(int Key) const;

    QPixmap FPicture;
    bool FKeyboardFocus = false;  // the last focus that was not a window's return came by key
};
