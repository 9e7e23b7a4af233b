#include "app/windows/StatusBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <algorithm>

#include "app/documents/DownloadProgress.h"

namespace {
constexpr int PanelWidth = 50;

// A download's progress in the status bar of the window that started it, and the busy cursor.
class TWindowsDownloadShow : public TDownloadShow {
public:
    bool OnBusy() override {
        // Without a display's application object there is no cursor to change.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
        // The busy cursor, not the wait cursor: the window still takes input, Escape and the
        // close box cancel.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        return true;
    }
    void OnIdle() override { QGuiApplication::restoreOverrideCursor(); }
    TStatusWriter OnStatusBar(QStatusBar& Bar) override {
        return [Status = QPointer<QStatusBar>(&Bar)](const QString& Text) {
            if (Status) SetStatusText(*Status, Text);
        };
    }
};

QLabel* Panel(const QStatusBar& Bar) {
    return Bar.findChild<QLabel*>(QStringLiteral("Panel"), Qt::FindDirectChildrenOnly);
}
}  // namespace

QStatusBar* NewStatusBar(QWidget* Parent) {
    static TWindowsDownloadShow Show;
    SetDownloadShow(&Show);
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
