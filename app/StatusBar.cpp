/*
 * Builds the windows' status bar with one QLabel, named "Panel", that holds all of its text.
 * SetStatusText and StatusText find that label by name among the bar's direct children, and do
 * nothing or return an empty text when the label is not there.
 */
#include "app/StatusBar.h"

#include <QLabel>
#include <QStatusBar>
#include <algorithm>

namespace {
constexpr int PanelWidth = 50;

QLabel* Panel(const QStatusBar& Bar) {
    return Bar.findChild<QLabel*>(QStringLiteral("Panel"), Qt::FindDirectChildrenOnly);
}
}  // namespace

QStatusBar* NewStatusBar(QWidget* Parent) {
    auto* Bar = new QStatusBar(Parent);
    Bar->setSizeGripEnabled(false);
    auto* Panel = new QLabel(Bar);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFixedWidth(PanelWidth);
    Bar->addWidget(Panel);
    return Bar;
}

void SetStatusText(QStatusBar& Bar, const QString& Text) {
    QLabel* P = Panel(Bar);
    if (!P) return;
    // An empty text shrinks the panel back to 50 pixels. A text stretches it to the bar's width
    // less 8 pixels, but never below 50.
    const int Width = Text.isEmpty() ? PanelWidth : std::max(PanelWidth, Bar.width() - 8);
    P->setFixedWidth(Width);
    P->setText(Text);
    // A text cut at the bar's end is read whole under the mouse.
    const int Room = Width - 2 * P->margin() - 2 * P->frameWidth();
    P->setToolTip(P->fontMetrics().horizontalAdvance(Text) > Room ? Text : QString());
}

QString StatusText(const QStatusBar& Bar) {
    const QLabel* P = Panel(Bar);
    return P ? P->text() : QString();
}
