/*
 * Sizes and centres top-level windows by their outer size, frame included. The frame's share is
 * the frame geometry minus the client geometry; SetOuterSize borrows Like's share when Window's
 * own is zero, then fixes the client size so the outer size comes out as asked.
 */
#include "app/windows/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QSize FrameExtra(const QWidget& Window) {
    return Window.frameGeometry().size() - Window.geometry().size();
}
}  // namespace

void CentreOnScreen(QWidget& Window) {
    QScreen* Screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!Screen) return;
    const QRect Free = Screen->availableGeometry();
    const QSize Outer = OuterSize(Window);
    // Centred in the free area: a window 600 wide on a free area 1920 wide from x 0 lands at x
    // 660.
    Window.move(Free.left() + (Free.width() - Outer.width()) / 2,
                Free.top() + (Free.height() - Outer.height()) / 2);
}

QSize OuterSize(const QWidget& Window) {
    return Window.frameGeometry().size();
}

void SetOuterSize(QWidget& Window, int Width, int Height, const QWidget* Like) {
    QSize Extra = FrameExtra(Window);
    if (Extra.isNull() && Like) Extra = FrameExtra(*Like);
    Window.setFixedSize(Width - Extra.width(), Height - Extra.height());
}
