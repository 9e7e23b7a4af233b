#include "controls/Gradbtn.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/Colors.h"
#include "platform/Windows.h"

namespace {

// Stores Value in Field and says whether it changed: an equal write does nothing.
template <class T>
bool Change(T& Field, T Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
}

// Fills the pixels x0..x1, y0..y1 inclusive; nothing when the range is empty.
void FillSpan(QPainter& Canvas, int X0, int Y0, int X1, int Y1, const QColor& Color) {
    if (X1 < X0 || Y1 < Y0) return;
    Canvas.fillRect(QRect(X0, Y0, X1 - X0 + 1, Y1 - Y0 + 1), Color);
}

// Rings of one-pixel lines; in each ring the bottom/right colour goes last, so it owns the
// top-right and bottom-left corners.
void Frame3D(QPainter& Canvas, const QRect& R, TColor TopLeft, TColor BottomRight, int Rings) {
    const QColor Light = ToQColor(TopLeft);
    const QColor Dark = ToQColor(BottomRight);
    const int Right = R.x() + R.width();  // exclusive
    const int Bottom = R.y() + R.height();
    for (int K = 0; K < Rings; ++K) {
        const int X0 = R.x() + K, Y0 = R.y() + K, X1 = Right - 1 - K, Y1 = Bottom - 1 - K;
        FillSpan(Canvas, X0, Y0, X0, Y1, Light);
        FillSpan(Canvas, X0, Y0, X1 - 1, Y0, Light);
        FillSpan(Canvas, X1, Y0, X1, Y1, Dark);
        FillSpan(Canvas, X0, Y1, X1, Y1, Dark);
    }
}

// What assistive technology reads of a gradient button: a push button named by its caption,
// disabled or not, that can be pressed.
class TGradButtonAccessible : public QAccessibleWidget {
public:
    explicit TGradButtonAccessible(TGradButton* Button)
        : QAccessibleWidget(Button, QAccessible::Button) {}

    QString text(QAccessible::Text T) const override {
        if (T == QAccessible::Name) return QString::fromLatin1(Button()->Caption());
        if (T == QAccessible::Accelerator) {
            const QKeySequence Key =
                QKeySequence::mnemonic(QString::fromLatin1(Button()->Caption()));
            return Key.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(T);
    }
    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        State.pressed = Button()->Pressed();
        return State;
    }
    QStringList actionNames() const override {
        return Button()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& Name) override {
        if (Name == pressAction() && Button()->isEnabled()) Guarded([this] { Button()->Click(); });
    }

private:
    TGradButton* Button() const { return static_cast<TGradButton*>(widget()); }
};

QAccessibleInterface* GradButtonAccessible(const QString&, QObject* Object) {
    // The class has no meta-object of its own: Qt names it "QWidget", so the object tells.
    auto* Button = dynamic_cast<TGradButton*>(Object);
    return Button ? new TGradButtonAccessible(Button) : nullptr;
}

void NotifyAccessible(QWidget* Button, QAccessible::Event Event) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent E(Button, Event);
    QAccessible::updateAccessibility(&E);
}

}  // namespace

TGradButton::TGradButton(QWidget* Parent) : QWidget(Parent) {
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(GradButtonAccessible);
        return true;
    }();
    (void)FactoryInstalled;
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 30);
    GradientBitmap = QImage(width(), height(), QImage::Format_RGB32);
    RebuildGradient();
    SetCaption("TGradButton");
}

TGradButton::~TGradButton() = default;

void TGradButton::SetGradColor(TColor Value) {
    if (Change(FGradColor, Value)) RebuildAndPaint();
}

void TGradButton::SetFaceColor(TColor Value) {
    if (Change(FFaceColor, Value)) RebuildAndPaint();
}

void TGradButton::SetHighlightColor(TColor Value) {
    if (Change(FHighlightColor, Value)) repaint();
}

void TGradButton::SetShadowColor(TColor Value) {
    if (Change(FShadowColor, Value)) repaint();
}

void TGradButton::SetBevelWidth(int32_t Value) {
    if (Change(FBevelWidth, Value)) repaint();
}

// The paint notices the new inner size and rebuilds the image itself.
void TGradButton::SetBorderWidth(int32_t Value) {
    if (Change(FBorderWidth, Value)) repaint();
}

void TGradButton::SetCaption(const std::string& Value) {
    if (!Change(FCaption, Value)) return;
    ApplyAccelerator();
    update();
    NotifyAccessible(this, QAccessible::NameChanged);
}

void TGradButton::SetFontColor(TColor Value) {
    if (Change(FFontColor, Value)) update();
}

void TGradButton::ApplyAccelerator() {
    if (FAccelerator != 0) releaseShortcut(FAccelerator);
    const QKeySequence Key = QKeySequence::mnemonic(QString::fromLatin1(FCaption));
    FAccelerator = Key.isEmpty() ? 0 : grabShortcut(Key);
}

void TGradButton::Click() {
    if (OnClick) OnClick(this);
}

void TGradButton::RebuildGradient() {
    FillGradient(FGradColor, FFaceColor, GradientBitmap);
}

// Painting at once: the window system is not asked for a later paint.
void TGradButton::RebuildAndPaint() {
    RebuildGradient();
    repaint();
}

void TGradButton::FillGradient(TColor Top, TColor Bottom, QImage& Image) {
    const TColor From = ColorToRGB(Top);
    const TColor To = ColorToRGB(Bottom);
    const int R0 = GetRValue(From), G0 = GetGValue(From), B0 = GetBValue(From);
    const int DR = GetRValue(To) - R0, DG = GetGValue(To) - G0, DB = GetBValue(To) - B0;
    const int H = Image.height();
    QPainter Canvas(&Image);
    for (int I = 0; I < 256; ++I) {
        const int BandTop = MulDiv(I, H, 256);
        const int BandBottom = MulDiv(I + 1, H, 256);
        if (BandBottom <= BandTop) continue;
        const QColor Band(R0 + MulDiv(I, DR, 255), G0 + MulDiv(I, DG, 255),
                          B0 + MulDiv(I, DB, 255));
        Canvas.fillRect(QRect(0, BandTop, Image.width(), BandBottom - BandTop), Band);
    }
}

void TGradButton::Paint(QPainter& Canvas) {
    const int B = FBorderWidth;
    const int W = width(), H = height();
    Canvas.setFont(font());
    const QString Text = QString::fromLatin1(FCaption);
    const QFontMetrics Metrics(font());
    const int X = (W - Metrics.horizontalAdvance(Text)) / 2;
    const int Y = (H - Metrics.height()) / 2;

    const QSize Inner(std::max(0, W - 2 * B), std::max(0, H - 2 * B));
    if (GradientBitmap.size() != Inner) {
        GradientBitmap = QImage(Inner, QImage::Format_RGB32);
        RebuildGradient();
    }

    const QRect InnerRect(B, B, W - 2 * B, H - 2 * B);
    const int Shift = FPressed ? 1 : 0;
    Canvas.fillRect(rect(), Qt::black);
    Canvas.drawImage(QPoint(B + Shift, B + Shift), GradientBitmap);
    if (FPressed)
        Frame3D(Canvas, InnerRect, FShadowColor, FFaceColor, FBevelWidth);
    else
        Frame3D(Canvas, InnerRect, FHighlightColor, FShadowColor, FBevelWidth);
    Canvas.setBackgroundMode(Qt::TransparentMode);
    Canvas.setPen(ToQColor(FFontColor));
    Canvas.drawText(QPoint(X + Shift, Y + Shift + Metrics.ascent()), Text);
    if (FocusMarked()) {
        // Inside the bevel, in the caption's colour, which the gradient is made to carry.
        const int Inset = B + FBevelWidth + 1;
        Canvas.setPen(QPen(ToQColor(FFontColor), 1, Qt::DotLine));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(QRect(Inset, Inset, W - 2 * Inset - 1, H - 2 * Inset - 1));
    }
}

void TGradButton::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    update();
}

bool TGradButton::event(QEvent* E) {
    if (E->type() == QEvent::Shortcut) {
        Guarded([this] {
            if (isEnabled()) Click();
        });
        return true;
    }
    return QWidget::event(E);
}

void TGradButton::paintEvent(QPaintEvent*) {
    Guarded([this] {
        QPainter Canvas(this);
        Paint(Canvas);
    });
}

void TGradButton::mousePressEvent(QMouseEvent* E) {
    Guarded([&] {
        if (E->button() != Qt::LeftButton || !isEnabled()) return;
        FTracking = true;
        FPressed = true;
        update();
    });
}

// The second press of a double click is a press of its own: a double click gives two clicks.
void TGradButton::mouseDoubleClickEvent(QMouseEvent* E) {
    mousePressEvent(E);
}

void TGradButton::mouseMoveEvent(QMouseEvent* E) {
    Guarded([&] {
        if (FTracking) SetPressed(rect().contains(E->position().toPoint()));
    });
}

void TGradButton::mouseReleaseEvent(QMouseEvent* E) {
    Guarded([&] {
        if (E->button() != Qt::LeftButton || !FTracking) return;
        FTracking = false;
        const bool Inside = rect().contains(E->position().toPoint());
        SetPressed(false);
        if (Inside) Click();
    });
}

// A button disabled while held lets go without a click: a disabled button never looks pressed.
void TGradButton::changeEvent(QEvent* E) {
    Guarded([&] {
        if (E->type() == QEvent::FontChange) update();
        if (E->type() != QEvent::EnabledChange) return;
        if (!isEnabled()) {
            FTracking = false;
            FSpaceHeld = false;
            FPressed = false;
        }
        repaint();
        NotifyAccessible(this, QAccessible::StateChanged);
    });
    QWidget::changeEvent(E);
}

// Space works as the mouse button does: pressed while held, a click on its release. Enter clicks
// at once. Other keys go on to the window (Escape, Tab).
void TGradButton::keyPressEvent(QKeyEvent* E) {
    const int Key = E->key();
    if (Key == Qt::Key_Space && E->modifiers() == Qt::NoModifier) {
        if (!E->isAutoRepeat() && isEnabled()) {
            FSpaceHeld = true;
            SetPressed(true);
        }
        return;
    }
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !E->isAutoRepeat()) {
        Guarded([this] {
            if (isEnabled()) Click();
        });
        return;
    }
    QWidget::keyPressEvent(E);
}

void TGradButton::keyReleaseEvent(QKeyEvent* E) {
    if (E->key() != Qt::Key_Space || E->isAutoRepeat() || !FSpaceHeld) {
        QWidget::keyReleaseEvent(E);
        return;
    }
    Guarded([this] {
        FSpaceHeld = false;
        SetPressed(false);
        if (isEnabled()) Click();
    });
}

bool TGradButton::FocusMarked() const {
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// A focus the keyboard gave shows the window's focus marks from now on.
void TGradButton::focusInEvent(QFocusEvent* E) {
    QWidget::focusInEvent(E);
    const Qt::FocusReason Reason = E->reason();
    if (Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason ||
        Reason == Qt::ShortcutFocusReason)
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
    update();
}

// Losing the focus with Space held lets go without a click, as a drag off the button does.
void TGradButton::focusOutEvent(QFocusEvent* E) {
    QWidget::focusOutEvent(E);
    if (FSpaceHeld) {
        FSpaceHeld = false;
        SetPressed(false);
    }
    update();
}
