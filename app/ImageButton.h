#pragma once
#include <QAbstractButton>
#include <QPixmap>

// A flat button that shows a picture, which carries its label; no frame, no caption. Pressed, the
// picture moves one pixel down and right; under the mouse, a light outline
// marks it.
class TImageButton : public QAbstractButton {
public:
    TImageButton(const QString& PictureFile, const QString& Label, QWidget* Parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    QPixmap FPicture;
};
