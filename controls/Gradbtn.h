#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/Component.h"
#include "core/Events.h"

class QPainter;

// The push button of the secondary windows: a vertical gradient inside a black border and a
// one-colour-per-side bevel, with the caption centred on top. It is pressed while the left button
// is held over it and clicks on a release inside it. The keyboard reaches it with Tab (a mouse
// click leaves the focus where it is, as a speed button's does); Space clicks on its release,
// Enter at once. A dotted focus mark shows only while it holds the focus and the keyboard has been
// used in its window (Qt::WA_KeyboardFocusChange, as Windows hides focus marks until then), so
// that it otherwise looks exactly as drawn. Assistive technology sees a button named by its caption.
class TGradButton : public QWidget, public TObject {
public:
    explicit TGradButton(QWidget* Parent = nullptr);
    ~TGradButton() override;

    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor Value);
    TColor FaceColor() const { return FFaceColor; }
    void SetFaceColor(TColor Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    int32_t BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int32_t Value);
    int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int32_t Value);

    // Drawn verbatim; an ampersand also marks the accelerator (Alt + the next character).
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    // The caption's colour; the face, size and style come from the widget's font.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    bool Pressed() const { return FPressed; }
    // Whether the focus mark is drawn now.
    bool FocusMarked() const;

    // Fires OnClick whatever Enabled is: windows call it directly for their own reasons.
    void Click();

    // 256 solid bands from Top to Bottom, whatever the image's height.
    static void FillGradient(TColor Top, TColor Bottom, QImage& Image);

    TNotifyEvent OnClick;

protected:
    // Draws the whole button; runs synchronously for a property write.
    virtual void Paint(QPainter& Canvas);

    bool event(QEvent* E) override;
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void changeEvent(QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void keyReleaseEvent(QKeyEvent* E) override;
    void focusInEvent(QFocusEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;

private:
    void RebuildGradient();
    void RebuildAndPaint();
    void SetPressed(bool Value);
    void ApplyAccelerator();

    QImage GradientBitmap;
    TColor FGradColor = clBlue;
    TColor FFaceColor = clBlack;
    TColor FHighlightColor = clWhite;
    TColor FShadowColor = clBlack;
    int32_t FBevelWidth = 1;
    int32_t FBorderWidth = 1;

    std::string FCaption;
    TColor FFontColor = clWhite;
    bool FPressed = false;
    bool FTracking = false;
    bool FSpaceHeld = false;
    int FAccelerator = 0;  // Qt shortcut id, 0 for none
};
