#include "app/StatusBar.h"

#include <QLabel>
#include <QStatusBar>

QStatusBar* NewStatusBar(QWidget* Parent) {
    auto* Bar = new QStatusBar(Parent);
    Bar->setSizeGripEnabled(false);
    auto* Panel = new QLabel(Bar);
    Panel->setFixedWidth(50);
    Bar->addWidget(Panel);
    return Bar;
}
