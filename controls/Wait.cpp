#include "controls/Wait.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/Colors.h"
#include "core/Decimal.h"
#include "platform/Windows.h"

namespace {

// For the life of a modal wait: key presses and left or right button presses, in every window of
// the application, are answered with a beep and go no further. Each wait has its own filter, so a
// nested wait removes only its own.
class TModalInputFilter : public QObject {
public:
    TModalInputFilter() {
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    ~TModalInputFilter() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Target, QEvent* E) override {
        switch (E->type()) {
            case QEvent::ShortcutOverride:
                // Claimed for the focus widget, so that no shortcut fires and the press itself
                // follows, to be dropped below.
                E->accept();
                return true;
            case QEvent::KeyPress:
                return Drop();
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const Qt::MouseButton Button = static_cast<QMouseEvent*>(E)->button();
                if (Button == Qt::LeftButton || Button == Qt::RightButton) return Drop();
                return false;
            }
            default:
                return QObject::eventFilter(Target, E);
        }
    }

private:
    static bool Drop() {
        Guarded([] { MessageBeep(0); });
        return true;
    }
};

// A rectangle outlined with a one-pixel black pen and filled, right and bottom edges exclusive.
void Rectangle(QPainter& Canvas, int Left, int Top, int Right, int Bottom, const QColor& Fill) {
    if (Right <= Left || Bottom <= Top) return;
    const QRect Outline(Left, Top, Right - Left, Bottom - Top);
    Canvas.fillRect(Outline, Qt::black);
    Canvas.fillRect(Outline.adjusted(1, 1, -1, -1), Fill);
}

}  // namespace

TWait::TWait(QWidget* Parent) : QWidget(Parent) {
    resize(192, 32);
    FFont.setFamily("Courier");
    FFont.setPointSize(8);
    FFont.setFixedPitch(true);
    FFont.setStyleHint(QFont::TypeWriter);
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Guarded([this] { Tick(); }); });
    if (Parent) setVisible(true);
}

TWait::~TWait() = default;

void TWait::Start() {
    FStartCount = ParseDecimal(FCaption);
    if (FStartCount == 0) {
        FStartCount = 15;
        FCaption = "15";
    }
    if (!FTimer.isActive()) FTimer.start();
    if (OnWaitStart) OnWaitStart(this);
}

void TWait::Tick() {
    // Unsigned, so that a count that wrapped to the lowest value cannot overflow.
    const int32_t N = static_cast<int32_t>(static_cast<uint32_t>(ParseDecimal(FCaption)) - 1u);
    if (OnWait) OnWait(this, N);
    if (N > 0) {
        FCaption = std::to_string(N);
    } else {
        FTimer.stop();
        FModalResult = 2;
        FCaption = std::to_string(FStartCount);
        if (OnTimeout) OnTimeout(this);
    }
    update();
}

void TWait::Stop() {
    FModalResult = 1;
    FTimer.stop();
    FCaption = std::to_string(FStartCount);
    if (OnWaitStop) OnWaitStop(this);
}

void TWait::ResetCount() {
    FCaption = std::to_string(FStartCount);
}

void TWait::RunModal() {
    TModalInputFilter Filter;
    FModalResult = 0;
    try {
        Start();
        while (Running()) {
            if (OnWaiting) OnWaiting(this);
            if (!Running()) break;
            WaitMessage();
        }
    } catch (...) {
        Abandon();
        throw;
    }
}

// A wait that an error ended: no count runs on behind the caller's back.
void TWait::Abandon() {
    FTimer.stop();
    FCaption = std::to_string(FStartCount);
}

void TWait::Paint(QPainter& Canvas) {
    const int W = width(), H = height();
    const int64_t Full = ParseDecimal(FCaption) * static_cast<int64_t>(W - 7) / FStartCount;
    const int Bar = static_cast<int>(std::clamp<int64_t>(Full, 0, W));
    const QColor Highlight = ToQColor(clHighlight);
    Rectangle(Canvas, 0, 0, W - 1, H - 1, Qt::white);
    Rectangle(Canvas, 3, 3, Bar + 3, H - 4, Highlight);

    const QString Text = QString::fromLatin1(FCaption);
    const QFontMetrics Metrics(FFont);
    const QPoint At(4, H / 2 - 8);
    Canvas.fillRect(QRect(At, QSize(Metrics.horizontalAdvance(Text), Metrics.height())), Highlight);
    Canvas.setFont(FFont);
    Canvas.setPen(ToQColor(clWindowText));
    Canvas.drawText(At + QPoint(0, Metrics.ascent()), Text);
}

void TWait::paintEvent(QPaintEvent*) {
    Guarded([this] {
        QPainter Canvas(this);
        Paint(Canvas);
    });
}
