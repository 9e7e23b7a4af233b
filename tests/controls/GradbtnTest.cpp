/*
 * Tests TGradButton: its defaults, the static FillGradient that fills an image top to bottom in
 * bands from one colour to another, the painted border, bevel, gradient, caption and focus mark in
 * the normal and pressed states, repaints on property writes, and clicks by mouse, keyboard,
 * accelerator and assistive technology. ButtonFixture shows a window holding one 60 by 25 button,
 * and Shot grabs that button's pixels. TCountingButton counts the button's Paint calls.
 * TRecordingWindowSystem stands in for the system colours, so that clHighlight can be given a
 * known value.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "RecordingWindowSystem.h"
#include "controls/Gradbtn.h"

namespace {

// The blue channel of the 23 gradient rows of a 25-pixel-high default button, top to bottom.
const std::vector<int> Rows23 = {250, 239, 228, 217, 205, 194, 183, 172, 161, 150, 139, 128,
                                 116, 105, 94,  83,  72,  61,  50,  38,  27,  16,  5};

// A pixel with only a blue channel, to compare against Rows23.
QRgb Blue(int B) {
    return qRgb(0, 0, B);
}
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// Sets alpha to full, so that a grabbed pixel compares equal to the opaque Black, White and qRgb
// values whatever alpha the grab gives.
QRgb Px(const QImage& Image, int X, int Y) {
    return Image.pixel(X, Y) | 0xFF000000;
}

// Counts Paint calls, so a test can see whether a property write painted at once, with no event
// loop run in between.
class TCountingButton : public TGradButton {
public:
    using TGradButton::TGradButton;
    int Paints = 0;

protected:
    // Counts first, then draws exactly as the base class does, so the count changes nothing in the
    // image.
    void Paint(QPainter& Canvas) override {
        ++Paints;
        TGradButton::Paint(Canvas);
    }
};

// A shown window holding one default-sized button of the system (25 pixels high), no caption so
// that every pixel is the button's own. The window keeps the keyboard focus itself, so that the
// button looks as it does without it.
struct ButtonFixture : testing::Test {
    void SetUp() override {
        Window.resize(200, 100);
        Button = new TCountingButton(&Window);
        // The button sits at 10,10 inside the window; Shot grabs only the button, so every test's
        // coordinates start at the button's own corner.
        Button->setGeometry(10, 10, W, H);
        Button->SetCaption("");
        Window.setFocus();
        Window.show();
        // Grabs and mouse events need a window that is on screen; an ASSERT here ends SetUp, and
        // gtest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    // Keyboard focus, Tab and Alt accelerators only reach the widgets of an active window, so the
    // keyboard tests call this first.
    void Activate() {
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    // grab renders the button afresh, which runs Paint and increments Paints.
    QImage Shot() { return Button->grab().toImage(); }
    // With no position given, QTest presses at the button's centre, which is inside it, so the
    // button counts as held.
    void Press() { QTest::mousePress(Button, Qt::LeftButton); }

    static constexpr int W = 60, H = 25;
    QWidget Window;
    TCountingButton* Button = nullptr;
};

// Builds the event by hand, so that a bare double-click event can be sent straight to the button.
// The held buttons are none on a release, and the pressed button otherwise, as Qt reports them.
void SendMouse(QWidget* Target, QEvent::Type Type, Qt::MouseButton Button) {
    const QPointF At = QRectF(Target->rect()).center();
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button;
    QMouseEvent E(Type, At, Target->mapToGlobal(At), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(Target, &E);
}

}  // namespace

TEST(GradButton, ConstructedWithItsDefaults) {
    TGradButton Button;
    EXPECT_EQ(Button.width(), 100);
    EXPECT_EQ(Button.height(), 30);
    EXPECT_EQ(Button.Caption(), "TGradButton");
    EXPECT_EQ(Button.FontColor(), clWhite);
    EXPECT_EQ(Button.GradColor(), clBlue);
    EXPECT_EQ(Button.FaceColor(), clBlack);
    EXPECT_EQ(Button.HighlightColor(), clWhite);
    EXPECT_EQ(Button.ShadowColor(), clBlack);
    EXPECT_EQ(Button.BevelWidth(), 1);
    EXPECT_EQ(Button.BorderWidth(), 1);
    EXPECT_EQ(Button.focusPolicy(), Qt::TabFocus);
}

TEST(GradButtonFill, TwentyThreeRowsShowTheirBands) {
    QImage Image(7, 23, QImage::Format_RGB32);
    // With the defaults GradColor blue and FaceColor black, the button's 23 inner rows are these
    // same bands. Each row is one colour across its width, which is why columns 0 and 6 both
    // match.
    TGradButton::FillGradient(clBlue, clBlack, Image);
    for (int Y = 0; Y < 23; ++Y)
        for (int X : {0, 6}) EXPECT_EQ(Px(Image, X, Y), Blue(Rows23[Y])) << "row " << Y;
}

// Red from 0 to 255 makes each band's red channel its own number.
TEST(GradButtonFill, TallImagesShowEveryBand) {
    const TColor Red = RGB(255, 0, 0);
    // With 256 rows, each row gets its own band: row Y has red Y.
    QImage Exact(3, 256, QImage::Format_RGB32);
    TGradButton::FillGradient(clBlack, Red, Exact);
    for (int Y = 0; Y < 256; ++Y) ASSERT_EQ(qRed(Px(Exact, 2, Y)), Y) << "row " << Y;

    // At 300 rows there are still only 256 bands, so some are two rows high (the first four rows
    // read 0, 1, 2, 2). The red never falls and never jumps by more than one.
    QImage Tall(3, 300, QImage::Format_RGB32);
    TGradButton::FillGradient(clBlack, Red, Tall);
    std::vector<int> Bands;
    for (int Y = 0; Y < 300; ++Y) Bands.push_back(qRed(Px(Tall, 1, Y)));
    EXPECT_EQ(std::vector<int>(Bands.begin(), Bands.begin() + 4), (std::vector<int>{0, 1, 2, 2}));
    EXPECT_TRUE(std::is_sorted(Bands.begin(), Bands.end()));
    EXPECT_EQ(Bands.front(), 0);
    EXPECT_EQ(Bands.back(), 255);
    for (size_t I = 1; I < Bands.size(); ++I) ASSERT_LE(Bands[I] - Bands[I - 1], 1);
}

TEST(GradButtonFill, FallingChannelsAndSystemColoursAtEachUse) {
    TRecordingWindowSystem Windows;
    // The table answers COLOR_HIGHLIGHT for as long as Windows lives.
    Windows.SysColors[COLOR_HIGHLIGHT] = RGB(200, 100, 50);
    QImage Image(2, 256, QImage::Format_RGB32);
    TGradButton::FillGradient(clHighlight, RGB(0, 255, 50), Image);
    EXPECT_EQ(Px(Image, 0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(Px(Image, 0, 255), qRgb(0, 255, 50));
    // Each channel moves its own way by its own share. Red falls from 200 to 0 and green rises
    // from 100 to 255, so at row 128 of 256 red is 100 and green 178, about halfway for both,
    // while blue stays 50.
    EXPECT_EQ(Px(Image, 0, 128), qRgb(200 - 100, 100 + 78, 50));

    Windows.SysColors[COLOR_HIGHLIGHT] = RGB(10, 20, 30);
    // The system colour is read again at this call, so the new table entry shows and nothing is
    // kept from the first fill.
    TGradButton::FillGradient(clHighlight, clHighlight, Image);
    EXPECT_EQ(Px(Image, 1, 100), qRgb(10, 20, 30));
}

TEST_F(ButtonFixture, NormalLookAtTheEdges) {
    const QImage Image = Shot();
    // The one-pixel border is black all round.
    for (int Y = 0; Y < H; ++Y) {
        EXPECT_EQ(Px(Image, 0, Y), Black) << Y;
        EXPECT_EQ(Px(Image, W - 1, Y), Black) << Y;
    }
    for (int X = 0; X < W; ++X) {
        EXPECT_EQ(Px(Image, X, 0), Black) << X;
        EXPECT_EQ(Px(Image, X, H - 1), Black) << X;
    }
    // The white highlight stops one pixel short at the top right and bottom left, and the black
    // shadow runs the full length there, so those two corners belong to the shadow.
    for (int Y = 1; Y <= H - 3; ++Y) EXPECT_EQ(Px(Image, 1, Y), White) << Y;
    for (int X = 1; X <= W - 3; ++X) EXPECT_EQ(Px(Image, X, 1), White) << X;
    for (int Y = 1; Y <= H - 2; ++Y) EXPECT_EQ(Px(Image, W - 2, Y), Black) << Y;
    for (int X = 1; X <= W - 2; ++X) EXPECT_EQ(Px(Image, X, H - 2), Black) << X;
    // The gradient rows from the image's second to its second-to-last.
    for (int Y = 2; Y <= H - 3; ++Y)
        for (int X : {2, W / 2, W - 3}) EXPECT_EQ(Px(Image, X, Y), Blue(Rows23[Y - 1])) << Y;
}

// When pressed, the top two rows and left two columns are black, and the image moves one pixel
// right and down.
TEST_F(ButtonFixture, PressedLookAtTheEdges) {
    Press();
    ASSERT_TRUE(Button->Pressed());
    const QImage Image = Shot();
    for (int I = 0; I < W; ++I) {
        EXPECT_EQ(Px(Image, I, 0), Black) << I;
        EXPECT_EQ(Px(Image, I, 1), Black) << I;
    }
    for (int I = 0; I < H; ++I) {
        EXPECT_EQ(Px(Image, 0, I), Black) << I;
        EXPECT_EQ(Px(Image, 1, I), Black) << I;
    }
    for (int Y = 0; Y <= H - 2; ++Y) EXPECT_EQ(Px(Image, W - 2, Y), Black) << Y;
    for (int X = 0; X <= W - 2; ++X) EXPECT_EQ(Px(Image, X, H - 2), Black) << X;
    // The shifted image's last column and row replace the outermost border.
    for (int Y = 2; Y < H; ++Y) {
        // Row H-2 is the shadow row, which lies over the shifted image.
        if (Y == H - 2) continue;
        EXPECT_EQ(Px(Image, W - 1, Y), Blue(Rows23[Y - 2])) << Y;
    }
    for (int X = 2; X < W; ++X) {
        if (X == W - 2) continue;
        // Every pixel of the bottom row shows the image's last gradient row, since that row is all
        // one colour.
        EXPECT_EQ(Px(Image, X, H - 1), Blue(Rows23[22])) << X;
    }
    EXPECT_EQ(Px(Image, W - 1, 1), Black);
    EXPECT_EQ(Px(Image, 1, H - 1), Black);
    for (int Y = 2; Y <= H - 3; ++Y)
        for (int X : {2, W / 2, W - 3}) EXPECT_EQ(Px(Image, X, Y), Blue(Rows23[Y - 2])) << Y;
}

TEST_F(ButtonFixture, WithoutBevelOrBorder) {
    // With no bevel, the gradient shows from just inside the border, starting at (1,1) with its
    // first row and ending at (W-2,H-2) with its last.
    Button->SetBevelWidth(0);
    QImage Image = Shot();
    EXPECT_EQ(Px(Image, 0, 0), Black);
    EXPECT_EQ(Px(Image, 1, 1), Blue(Rows23[0]));
    EXPECT_EQ(Px(Image, W - 2, H - 2), Blue(Rows23[22]));

    // With no border the image is the whole button's height.
    Button->SetBorderWidth(0);
    QImage Full(1, H, QImage::Format_RGB32);
    TGradButton::FillGradient(clBlue, clBlack, Full);
    Image = Shot();
    for (int Y = 0; Y < H; ++Y)
        for (int X : {0, W - 1}) EXPECT_EQ(Px(Image, X, Y), Px(Full, 0, Y)) << Y;

    Press();
    Image = Shot();
    for (int X = 0; X < W; ++X) EXPECT_EQ(Px(Image, X, 0), Black) << X;
    for (int Y = 0; Y < H; ++Y) EXPECT_EQ(Px(Image, 0, Y), Black) << Y;
    // Pressed with no border, the image moves down one, so row Y shows the full image's row Y-1.
    for (int Y = 1; Y < H; ++Y) EXPECT_EQ(Px(Image, W - 1, Y), Px(Full, 0, Y - 1)) << Y;
}

// Each ring gives its top-right and bottom-left corners to the bottom/right colour.
TEST_F(ButtonFixture, WideBevelRings) {
    const TColor Red = RGB(255, 0, 0), Green = RGB(0, 255, 0);
    Button->SetHighlightColor(Red);
    Button->SetShadowColor(Green);
    // With the default 1-pixel border, rings K=1 and K=2 are the bevel.
    Button->SetBevelWidth(2);
    const QImage Image = Shot();
    for (int K : {1, 2}) {
        EXPECT_EQ(Px(Image, K, K), qRgb(255, 0, 0)) << K;
        EXPECT_EQ(Px(Image, K, H / 2), qRgb(255, 0, 0)) << K;
        EXPECT_EQ(Px(Image, W - 1 - K, K), qRgb(0, 255, 0)) << K;
        EXPECT_EQ(Px(Image, K, H - 1 - K), qRgb(0, 255, 0)) << K;
        EXPECT_EQ(Px(Image, W - 1 - K, H - 1 - K), qRgb(0, 255, 0)) << K;
    }
    // Pixel (3,3) shows image row 2, just as in the normal look where row Y shows image row Y-1: a
    // wider bevel covers more of the gradient but does not move it.
    EXPECT_EQ(Px(Image, 3, 3), Blue(Rows23[2]));
}

// One property's name, a write of its current default value, and a write of a different value.
struct PropertyWrite {
    const char* Name;
    std::function<void(TGradButton&)> WriteSame, WriteNew;
};

TEST_F(ButtonFixture, PropertyWritesPaintAtOnceUnlessEqual) {
    // The writes run in order on one button, and each WriteSame writes the default, because no
    // earlier WriteNew has changed that property.
    const std::vector<PropertyWrite> Writes = {
        {"GradColor", [](TGradButton& B) { B.SetGradColor(clBlue); },
         [](TGradButton& B) { B.SetGradColor(RGB(255, 0, 0)); }},
        {"FaceColor", [](TGradButton& B) { B.SetFaceColor(clBlack); },
         [](TGradButton& B) { B.SetFaceColor(clWhite); }},
        {"HighlightColor", [](TGradButton& B) { B.SetHighlightColor(clWhite); },
         [](TGradButton& B) { B.SetHighlightColor(RGB(1, 2, 3)); }},
        {"ShadowColor", [](TGradButton& B) { B.SetShadowColor(clBlack); },
         [](TGradButton& B) { B.SetShadowColor(RGB(1, 2, 3)); }},
        {"BevelWidth", [](TGradButton& B) { B.SetBevelWidth(1); },
         [](TGradButton& B) { B.SetBevelWidth(3); }},
        {"BorderWidth", [](TGradButton& B) { B.SetBorderWidth(1); },
         [](TGradButton& B) { B.SetBorderWidth(2); }},
    };
    QApplication::processEvents();  // nothing of the first show left to paint
    for (const auto& Write : Writes) {
        const int Before = Button->Paints;
        Write.WriteSame(*Button);
        EXPECT_EQ(Button->Paints, Before) << Write.Name;
        Write.WriteNew(*Button);
        // A changed value paints exactly once, within the write itself; an equal value does not
        // paint at all.
        EXPECT_EQ(Button->Paints, Before + 1) << Write.Name;
    }
}

TEST_F(ButtonFixture, ColourWritesRebuildTheGradient) {
    Button->SetGradColor(RGB(255, 0, 0));
    // The gradient runs from GradColor at the top to FaceColor at the bottom. Red to black gives
    // the same bands as blue to black, so image row 1 at Y=2 has red Rows23[1].
    EXPECT_EQ(Px(Shot(), 2, 2), qRgb(Rows23[1], 0, 0));
    Button->SetFaceColor(RGB(255, 0, 0));
    // With both ends red, the gradient is red everywhere, so the centre pixel is pure red.
    EXPECT_EQ(Px(Shot(), W / 2, H / 2), qRgb(255, 0, 0));
}

TEST_F(ButtonFixture, PressTracksThePointerAndClicksOnReleaseInside) {
    int Clicks = 0;
    TObject* Sender = nullptr;
    Button->OnClick = [&](TObject* S) {
        ++Clicks;
        Sender = S;
    };
    // OnClick gets the button itself as its sender, and the button is no longer held after the
    // release.
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Sender, static_cast<TObject*>(Button));
    EXPECT_FALSE(Button->Pressed());

    Press();
    // Dragging outside lets the button up and dragging back in holds it again. A release outside
    // gives no click.
    QTest::mouseMove(Button, QPoint(W + 20, H + 20));
    EXPECT_FALSE(Button->Pressed());
    QTest::mouseMove(Button, QPoint(5, 5));
    EXPECT_TRUE(Button->Pressed());
    QTest::mouseMove(Button, QPoint(-5, 5));
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(-5, 5));
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Button->Pressed());

    // Only the left button clicks.
    QTest::mouseClick(Button, Qt::RightButton);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonFixture, DoubleClickGivesTwoClicks) {
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    SendMouse(Button, QEvent::MouseButtonPress, Qt::LeftButton);
    SendMouse(Button, QEvent::MouseButtonRelease, Qt::LeftButton);
    SendMouse(Button, QEvent::MouseButtonDblClick, Qt::LeftButton);
    SendMouse(Button, QEvent::MouseButtonRelease, Qt::LeftButton);
    // The double-click event counts as a second press, so its release gives a second click.
    EXPECT_EQ(Clicks, 2);
}

TEST_F(ButtonFixture, DisabledLooksTheSameAndIgnoresTheMouse) {
    Button->SetCaption("Go");
    const QImage Enabled = Shot();
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Button->setEnabled(false);
    // Disabling changes no pixel.
    EXPECT_EQ(Shot(), Enabled);
    Press();
    EXPECT_FALSE(Button->Pressed());
    QTest::mouseRelease(Button, Qt::LeftButton);
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(Shot(), Enabled);
    // Click() fires OnClick even when the button is disabled; only the mouse is ignored.
    Button->Click();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonFixture, DisabledWhileHeldLetsGoWithoutAClick) {
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Press();
    Button->setEnabled(false);
    // Disabling forgets the held press, so the later release, even with the button enabled again,
    // finds nothing to click.
    EXPECT_FALSE(Button->Pressed());
    Button->setEnabled(true);
    QTest::mouseRelease(Button, Qt::LeftButton);
    EXPECT_EQ(Clicks, 0);
}

// The caption's white pixels, as the smallest rectangle holding them.
QRect CaptionBox(const QImage& Image) {
    // The scan stays two pixels inside the edges, clear of the border and bevel. The gradient's
    // red is 0 and the default font colour is white, so red above 128 picks out the caption. The
    // box stays empty when no caption pixel is found.
    QRect Box;
    for (int Y = 2; Y < Image.height() - 2; ++Y)
        for (int X = 2; X < Image.width() - 2; ++X)
            if (qRed(Image.pixel(X, Y)) > 128) Box |= QRect(X, Y, 1, 1);
    return Box;
}

TEST_F(ButtonFixture, CaptionCentredAndShiftedWhenPressed) {
    Button->setGeometry(10, 10, 120, 40);
    Button->SetCaption("Get News");
    const QRect Normal = CaptionBox(Shot());
    ASSERT_FALSE(Normal.isEmpty());
    // The tolerances allow for the font's own side bearings and line height.
    EXPECT_NEAR(Normal.center().x(), 60, 3);
    EXPECT_NEAR(Normal.center().y(), 20, 4);
    Press();
    // Pressing moves the caption by exactly one pixel right and down, the same shift as the image.
    EXPECT_EQ(CaptionBox(Shot()), Normal.translated(1, 1));
}

TEST_F(ButtonFixture, AcceleratorClicksAnEnabledButton) {
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Button->SetCaption("Go");
    const int Plain = CaptionBox(Shot()).width();
    Button->SetCaption("&Go");
    EXPECT_GT(CaptionBox(Shot()).width(), Plain);  // the ampersand is drawn as itself
    Activate();
    // Although the ampersand is drawn, Alt+G still works as the caption's accelerator while the
    // button is enabled.
    QTest::keyClick(&Window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Clicks, 1);
    Button->setEnabled(false);
    QTest::keyClick(&Window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Clicks, 1);
}

// The focus mark is drawn inside the bevel only while the button holds the focus: with the focus
// elsewhere the button is pixel for pixel what it was.
TEST_F(ButtonFixture, FocusMarkOnlyWhileFocused) {
    Button->SetCaption("Go");
    Activate();
    // SetUp gave the focus to the window, so the button starts without it.
    ASSERT_FALSE(Button->hasFocus());
    const QImage Unfocused = Shot();
    Button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Button->hasFocus());
    const QImage Focused = Shot();
    EXPECT_NE(Focused, Unfocused);
    // The border and bevel stay as they are; the mark starts one pixel inside the bevel.
    for (int X = 0; X < W; ++X)
        for (int Y : {0, 1, 2, H - 3, H - 2, H - 1})
            ASSERT_EQ(Px(Focused, X, Y), Px(Unfocused, X, Y)) << X << "," << Y;
    // Pixel (3,3) lies one pixel inside the 1-pixel bevel.
    EXPECT_EQ(Px(Focused, 3, 3), White);
    Window.setFocus();
    // Once the focus is away, the image is exactly the unfocused one again.
    EXPECT_EQ(Shot(), Unfocused);
}

TEST_F(ButtonFixture, SpaceClicksOnReleaseEnterAtOnceOtherKeysPassOn) {
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Activate();
    Button->setFocus(Qt::TabFocusReason);
    QTest::keyPress(Button, Qt::Key_Space);
    // Space holds the button and clicks only on its release. Return and Enter each click as they
    // are pressed.
    EXPECT_TRUE(Button->Pressed());
    EXPECT_EQ(Clicks, 0);
    QTest::keyRelease(Button, Qt::Key_Space);
    EXPECT_FALSE(Button->Pressed());
    EXPECT_EQ(Clicks, 1);
    QTest::keyClick(Button, Qt::Key_Return);
    QTest::keyClick(Button, Qt::Key_Enter);
    EXPECT_EQ(Clicks, 3);

    // Space held while the focus leaves lets go without a click.
    QTest::keyPress(Button, Qt::Key_Space);
    // The focus leaving drops the held Space, so the release gives no click.
    Window.setFocus();
    QTest::keyRelease(Button, Qt::Key_Space);
    EXPECT_FALSE(Button->Pressed());
    EXPECT_EQ(Clicks, 3);

    // Escape and letters are the window's.
    for (Qt::Key K : {Qt::Key_Escape, Qt::Key_A}) {
        QKeyEvent E(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(Button, &E);
        // These keys are not accepted, so Qt passes them on to the window.
        EXPECT_FALSE(E.isAccepted()) << K;
    }
    EXPECT_EQ(Clicks, 3);
}

// Tab reaches the button, a click does not move the focus to it, and a disabled one is passed by.
TEST_F(ButtonFixture, TabReachesItAClickLeavesTheFocusWhereItIs) {
    auto* Edit = new QLineEdit(&Window);
    Edit->setGeometry(100, 10, 60, 20);
    Edit->show();
    Activate();
    Edit->setFocus();
    // The button takes the focus by Tab only, so a click leaves it with the edit.
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_TRUE(Edit->hasFocus());
    QTest::keyClick(Edit, Qt::Key_Tab);
    EXPECT_TRUE(Button->hasFocus());
    QTest::keyClick(Button, Qt::Key_Tab);
    EXPECT_TRUE(Edit->hasFocus());
    Button->setEnabled(false);
    // Tab passes a disabled button by, and the focus comes back round to the edit.
    QTest::keyClick(Edit, Qt::Key_Tab);
    EXPECT_TRUE(Edit->hasFocus());
}

// Assistive technology reads a push button named by its caption, its disabled state, and can
// press it while it is enabled.
TEST_F(ButtonFixture, AccessibleAsAButtonNamedByItsCaption) {
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Button->SetCaption("Get News");
    QAccessibleInterface* A = QAccessible::queryAccessibleInterface(Button);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->role(), QAccessible::Button);
    EXPECT_EQ(A->text(QAccessible::Name), "Get News");
    EXPECT_FALSE(A->state().disabled);
    EXPECT_TRUE(A->state().focusable);
    Button->SetCaption("View This Game's Codes");
    // The name follows the caption as it changes, with no new interface needed.
    EXPECT_EQ(A->text(QAccessible::Name), "View This Game's Codes");

    QAccessibleActionInterface* Actions = A->actionInterface();
    ASSERT_NE(Actions, nullptr);
    Actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Clicks, 1);

    Button->setEnabled(false);
    EXPECT_TRUE(A->state().disabled);
    // The press action clicks only while the button is enabled.
    Actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Clicks, 1);

    QWidget Plain;  // other widgets keep Qt's own interfaces
    // The button-role interface is given only to this button class.
    QAccessibleInterface* Other = QAccessible::queryAccessibleInterface(&Plain);
    ASSERT_NE(Other, nullptr);
    EXPECT_NE(Other->role(), QAccessible::Button);
}
