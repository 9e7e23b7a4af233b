/*
 * Tests the countdown control TWait, whose caption holds the current count. Start reads the start
 * value from the caption. Each Tick lowers the count and fires OnWait. Reaching zero fires
 * OnTimeout, sets ModalResult 2 and puts the start value back into the caption, while Stop gives
 * ModalResult 1. The RunModal tests post messages to a hidden native window so that their actions
 * run inside the modal loop, with a Watchdog to end a loop that never stops.
 * TRecordingWindowSystem supplies system colours and counts beeps, and the paint tests read the
 * control's pixels off its parent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingWindowSystem.h"
#include "controls/Gradbtn.h"
#include "controls/Wait.h"

namespace {

// Exposes the timer's handler, so that a countdown can be stepped without waiting for it.
class TSteppedWait : public TWait {
public:
    using TWait::Tick;
    using TWait::TWait;
};

// Records every handler of a wait control in the order they fire.
struct EventLog {
    // Every handler captures this, so the log has to stay where it was built while the wait can
    // still fire. Copying or moving it would leave the handlers writing to the old object.
    explicit EventLog(TWait& Wait) {
        Wait.OnWait = [this](TObject*, int32_t N) { Lines.push_back("wait " + std::to_string(N)); };
        Wait.OnWaitStart = [this](TObject*) { Lines.push_back("start"); };
        Wait.OnWaitStop = [this](TObject*) { Lines.push_back("stop"); };
        Wait.OnTimeout = [this](TObject*) { Lines.push_back("timeout"); };
    }
    // Each entry is "start", "stop", "timeout" or "wait N", where N is the count after that tick.
    std::vector<std::string> Lines;
};

// A hidden window whose messages run the current test's handler.
std::function<void(UINT)> OnMessage;

// Each message the window receives is passed on, if the current test has set OnMessage, so a
// posted message can act from inside the modal loop that dispatches it.
LRESULT TestWindowProc(HWND, UINT Msg, WPARAM, LPARAM) {
    if (OnMessage) OnMessage(Msg);
    return 0;
}

struct MessageWindow {
    MessageWindow() {
        WNDCLASSA Class;
        // The class is registered only the first time in the process; every later MessageWindow
        // reuses the registration that GetClassInfoA finds.
        if (!GetClassInfoA(HInstance, "KvWaitTestWindow", &Class)) {
            Class = WNDCLASSA{};
            Class.lpfnWndProc = TestWindowProc;
            Class.lpszClassName = "KvWaitTestWindow";
            RegisterClassA(&Class);
        }
        // Zero size and WS_POPUP without WS_VISIBLE keep the window unseen; it only has to receive
        // the messages the tests post to Wnd.
        Wnd = CreateWindowExA(WS_EX_TOOLWINDOW, "KvWaitTestWindow", "", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, HInstance, nullptr);
    }
    ~MessageWindow() {
        DestroyWindow(Wnd);
        // The tests' OnMessage lambdas capture their locals by reference. Clearing it here means a
        // message arriving after the test has ended cannot call into a finished stack frame.
        OnMessage = nullptr;
    }
    HWND Wnd;
};

// Ends a RunModal that a fault would leave waiting, and says so.
struct Watchdog {
    // Wait is captured by reference, so the Watchdog must be destroyed before the wait. The tests
    // declare it after the wait, which gives that order.
    explicit Watchdog(TWait& Wait) {
        Timer.setSingleShot(true);
        QObject::connect(&Timer, &QTimer::timeout, [&] {
            Fired = true;
            Wait.Stop();
        });
        // After 20 seconds Stop ends the loop and Fired marks the test as failed. A correct run
        // finishes long before that.
        Timer.start(20000);
    }
    QTimer Timer;
    bool Fired = false;
};

}  // namespace

// A default control is 192 by 32 pixels with caption "60", a 1000 ms interval, ModalResult 0, and
// is visible and not running.
TEST(Wait, ConstructedWithItsDefaults) {
    QWidget Parent;
    TWait Wait(&Parent);
    EXPECT_EQ(Wait.width(), 192);
    EXPECT_EQ(Wait.height(), 32);
    EXPECT_EQ(Wait.Caption(), "60");
    EXPECT_EQ(Wait.ModalResult(), 0);
    EXPECT_EQ(Wait.Interval(), 1000);
    EXPECT_FALSE(Wait.Running());
    EXPECT_TRUE(Wait.Visible());
    Wait.SetVisible(false);
    EXPECT_FALSE(Wait.Visible());
    Wait.SetInterval(250);
    EXPECT_EQ(Wait.Interval(), 250);
}

// With the caption "3", three Ticks produce "wait 2", "wait 1" and "wait 0", and the tick that
// reaches zero also fires "timeout". The run ends stopped, with ModalResult 2 and the caption back
// at "3".
TEST(Wait, CountdownFromThreeRunsOut) {
    TSteppedWait Wait;
    EventLog Log(Wait);
    Wait.SetCaption("3");
    Wait.Start();
    EXPECT_TRUE(Wait.Running());
    Wait.Tick();
    EXPECT_EQ(Wait.Caption(), "2");
    Wait.Tick();
    Wait.Tick();
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{"start", "wait 2", "wait 1", "wait 0", "timeout"}));
    EXPECT_EQ(Wait.ModalResult(), 2);
    EXPECT_EQ(Wait.Caption(), "3");
    EXPECT_FALSE(Wait.Running());
}

// When the caption has no positive leading number ("abc", "", "-5", "000"), Start falls back to 15
// and shows it. "  12ab" is read as 12 but keeps its text until Stop writes the start value back
// as "12".
TEST(Wait, StartReadsTheCaptionsLeadingNumber) {
    struct Case {
        const char* Caption;
        const char* Shown;
    };
    for (const Case& C : {Case{"abc", "15"}, Case{"", "15"}, Case{"-5", "15"}, Case{"000", "15"},
                          Case{"  12ab", "  12ab"}}) {
        TSteppedWait Wait;
        Wait.SetCaption(C.Caption);
        Wait.Start();
        EXPECT_EQ(Wait.Caption(), C.Shown) << C.Caption;
        Wait.Stop();  // back to the start value
        EXPECT_EQ(Wait.Caption(), std::string(C.Shown) == "15" ? "15" : "12") << C.Caption;
    }
}

// Stopping before the first tick still gives ModalResult 1 and restores the caption. Stopping
// again while idle fires OnWaitStop once more and overwrites the 7 set in between.
TEST(Wait, StopBeforeTheFirstTickAndWhenIdle) {
    TSteppedWait Wait;
    EventLog Log(Wait);
    Wait.SetCaption("5");
    Wait.Start();
    Wait.Stop();
    EXPECT_EQ(Wait.ModalResult(), 1);
    EXPECT_EQ(Wait.Caption(), "5");
    EXPECT_FALSE(Wait.Running());
    Wait.SetModalResult(7);
    Wait.Stop();
    EXPECT_EQ(Wait.ModalResult(), 1);
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"start", "stop", "stop"}));
}

TEST(Wait, CaptionWrittenDuringTheCountdownAndResetCount) {
    TSteppedWait Wait;
    EventLog Log(Wait);
    Wait.SetCaption("5");
    Wait.Start();
    Wait.Tick();
    // A caption written mid-countdown becomes the current count: after 5 and one tick the count is
    // 4, then "9" is written, and the next tick shows 8.
    Wait.SetCaption("9");
    Wait.Tick();
    EXPECT_EQ(Wait.Caption(), "8");
    // ResetCount returns the count to the start value, 5. It fires no event, and the countdown
    // keeps running.
    Wait.ResetCount();
    EXPECT_EQ(Wait.Caption(), "5");
    EXPECT_TRUE(Wait.Running());
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"start", "wait 4", "wait 8"}));
}

// The WM_USER message is posted before RunModal, so it waits in the queue and is dispatched by the
// loop. Its handler stops the wait before the first one-second tick, which leaves only "start" and
// "stop" in the log. The preset ModalResult 5 is replaced by 1.
TEST(WaitModal, EndsByStopFromAPostedMessage) {
    MessageWindow Window;
    TWait Wait;
    Watchdog Dog(Wait);
    EventLog Log(Wait);
    int Passes = 0;
    Wait.OnWaiting = [&](TObject*) { ++Passes; };
    OnMessage = [&](UINT) { Wait.Stop(); };
    Wait.SetCaption("30");
    Wait.SetModalResult(5);
    ASSERT_TRUE(PostMessageA(Window.Wnd, WM_USER, 0, 0));
    Wait.RunModal();
    EXPECT_FALSE(Dog.Fired);
    EXPECT_EQ(Wait.ModalResult(), 1);
    EXPECT_EQ(Wait.Caption(), "30");
    EXPECT_FALSE(Wait.Running());
    // OnWaiting runs on each pass of the loop, so at least one pass took place before the posted
    // message stopped it.
    EXPECT_GE(Passes, 1);
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"start", "stop"}));
}

TEST(WaitModal, StopFromTheWaitingHandlerEndsAfterThatPass) {
    TWait Wait;
    int Passes = 0;
    // Stop inside the first pass's handler ends the loop after that pass, so Passes is exactly 1.
    Wait.OnWaiting = [&](TObject* Sender) {
        ++Passes;
        // Sender arrives as TObject*. The cast goes through TWaitControl, which the static_cast
        // chain requires to lie between TObject and TWait.
        static_cast<TWait*>(static_cast<TWaitControl*>(Sender))->Stop();
    };
    Wait.RunModal();
    EXPECT_EQ(Passes, 1);
    EXPECT_EQ(Wait.ModalResult(), 1);
}

// Between ticks the loop sleeps in the window system: a handful of passes, not a spin.
TEST(WaitModal, EndsByRunningOutWithoutSpinning) {
    TWait Wait;
    Watchdog Dog(Wait);
    EventLog Log(Wait);
    int Passes = 0;
    Wait.OnWaiting = [&](TObject*) { ++Passes; };
    Wait.SetCaption("3");
    // With a 20 ms interval the three ticks take about 60 ms. Passes between 3 and 199 show that
    // the loop woke for the ticks without busy-looping.
    Wait.SetInterval(20);
    Wait.RunModal();
    EXPECT_FALSE(Dog.Fired);
    EXPECT_EQ(Wait.ModalResult(), 2);
    EXPECT_EQ(Wait.Caption(), "3");
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{"start", "wait 2", "wait 1", "wait 0", "timeout"}));
    EXPECT_GE(Passes, 3);
    EXPECT_LT(Passes, 200);
}

TEST(WaitModal, ErrorFromAHandlerAbandonsTheWait) {
    TRecordingWindowSystem Windows;
    TWait Wait;
    Wait.SetCaption("4");
    // The exception thrown by the first OnWaiting call must leave RunModal. The control is then
    // stopped and its caption restored to "4".
    Wait.OnWaiting = [](TObject*) { throw std::runtime_error("broken"); };
    EXPECT_THROW(Wait.RunModal(), std::runtime_error);
    EXPECT_FALSE(Wait.Running());
    EXPECT_EQ(Wait.Caption(), "4");
    // The filter went with it.
    QLineEdit Edit;
    // The key press reaches the edit and no beep is recorded, so input is handled normally again
    // after the abandoned wait.
    QTest::keyClick(&Edit, Qt::Key_A);
    EXPECT_EQ(Edit.text(), "a");
    EXPECT_EQ(Windows.Beeps, 0);
}

// Widgets that record what input reaches them.
class TInputRecorder : public QWidget {
public:
    // Holds the type of each key, mouse-button or mouse-move event that reached the widget, in
    // arrival order.
    std::vector<QEvent::Type> Seen;

protected:
    // The event is only recorded here and is always passed on to QWidget::event. Seen therefore
    // lists exactly the input that got past the wait's filtering.
    bool event(QEvent* E) override {
        switch (E->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                Seen.push_back(E->type());
                break;
            default:
                break;
        }
        return QWidget::event(E);
    }
};

void SendMouse(QWidget* Target, QEvent::Type Type, Qt::MouseButton Button) {
    const QPointF At(5, 5);
    // The held-buttons state is empty on a release, because the button is already up once the
    // release happens.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button;
    QMouseEvent E(Type, At, Target->mapToGlobal(At), Button, Held, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so it has been handled or dropped before the
    // next call.
    QApplication::sendEvent(Target, &E);
}

// The first posted message fires a burst of keyboard and mouse input at another window while
// RunModal is running. The last step of the burst posts WM_USER + 1, so the stop happens on a
// later pass, after all of the input has been seen.
TEST(WaitModal, DropsKeyAndButtonPressesInEveryWindowWithABeep) {
    TRecordingWindowSystem Windows;
    MessageWindow Hidden;
    QWidget Other;
    auto* Edit = new QLineEdit(&Other);
    auto* Recorder = new TInputRecorder;
    Recorder->setParent(&Other);
    Recorder->setMouseTracking(true);
    auto* Button = new TGradButton(&Other);
    Button->SetCaption("&Go");
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Other.show();
    Other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));

    TWait Wait;
    Watchdog Dog(Wait);
    bool TimerRan = false;
    // A zero-delay timer shows that non-input events are still delivered during the wait.
    QTimer::singleShot(0, [&] { TimerRan = true; });
    OnMessage = [&](UINT Msg) {
        // WM_USER + 1 is the stop signal posted at the end of the burst; any other message starts
        // the burst.
        if (Msg == WM_USER + 1) {
            Wait.Stop();
            return;
        }
        QTest::keyClick(Edit, Qt::Key_A);
        QTest::mouseClick(Button, Qt::LeftButton);
        QTest::keyClick(&Other, Qt::Key_G, Qt::AltModifier);  // the button's accelerator
        SendMouse(Recorder, QEvent::MouseButtonPress, Qt::LeftButton);
        SendMouse(Recorder, QEvent::MouseButtonRelease, Qt::LeftButton);
        SendMouse(Recorder, QEvent::MouseButtonPress, Qt::RightButton);
        SendMouse(Recorder, QEvent::MouseButtonDblClick, Qt::RightButton);
        SendMouse(Recorder, QEvent::MouseButtonRelease, Qt::RightButton);
        SendMouse(Recorder, QEvent::MouseButtonPress, Qt::MiddleButton);
        SendMouse(Recorder, QEvent::MouseMove, Qt::NoButton);
        PostMessageA(Hidden.Wnd, WM_USER + 1, 0, 0);
    };
    PostMessageA(Hidden.Wnd, WM_USER, 0, 0);
    Wait.RunModal();

    EXPECT_FALSE(Dog.Fired);
    EXPECT_EQ(Wait.ModalResult(), 1);
    EXPECT_TRUE(TimerRan);
    EXPECT_EQ(Edit->text(), "");
    EXPECT_EQ(Clicks, 0);
    // Only releases, the middle-button press and the move get through. The left and right presses
    // and the right double-click are dropped.
    EXPECT_EQ(Recorder->Seen,
              (std::vector<QEvent::Type>{QEvent::MouseButtonRelease, QEvent::MouseButtonRelease,
                                         QEvent::MouseButtonPress, QEvent::MouseMove}));
    // The key press, the button's press, Alt and G, and the three left/right presses.
    EXPECT_EQ(Windows.Beeps, 7);

    // After the wait, input flows again.
    QTest::keyClick(Edit, Qt::Key_A);
    // After the wait the edit receives "a". The click and then the Alt+G accelerator each fire
    // OnClick, for 2 clicks with no new beep.
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Edit->text(), "a");
    QTest::keyClick(&Other, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Windows.Beeps, 7);
}

namespace {
// The control's own pixels, seen on a parent painted in a colour the control never uses.
struct PaintFixture : testing::Test {
    // The recording window system sets the highlight colour to blue and the window-text colour to
    // red. The parent is filled with Marker, so any pixel the control leaves unpainted reads as
    // Marker.
    void SetUp() override {
        Windows.SysColors[COLOR_HIGHLIGHT] = RGB(0, 0, 200);
        Windows.SysColors[COLOR_WINDOWTEXT] = RGB(255, 0, 0);
        QPalette P = Parent.palette();
        P.setColor(QPalette::Window, Marker);
        Parent.setPalette(P);
        Parent.setAutoFillBackground(true);
        Parent.resize(300, 100);
        // The control keeps its default 192 by 32 size at (10, 10), inside the 300 by 100 parent.
        Wait = new TSteppedWait(&Parent);
        Wait->move(10, 10);
        Parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    }
    // Only the control's rectangle is grabbed, so pixel coordinates are relative to the control.
    QImage Shot() { return Parent.grab(Wait->geometry()).toImage(); }
    // Alpha is forced to opaque so that comparisons depend on colour alone.
    static QRgb Px(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) | 0xFF000000; }

    const QColor Marker{10, 200, 10};
    const QRgb Highlight = qRgb(0, 0, 200);
    const QRgb White = qRgb(255, 255, 255);
    const QRgb Black = qRgb(0, 0, 0);
    TRecordingWindowSystem Windows;
    QWidget Parent;
    TSteppedWait* Wait = nullptr;
};
}  // namespace

// Before Start the count equals the start value, 60, so the bar is full. The right column and
// bottom row are left as Marker. A black frame sits at x 0 and 190 and y 0 and 30, with a
// two-pixel white gap inside it.
TEST_F(PaintFixture, FullBarAndItsFrame) {
    const QImage Image = Shot();
    const int W = 192, H = 32;
    for (int Y = 0; Y < H; ++Y) EXPECT_EQ(Px(Image, W - 1, Y), Marker.rgb()) << Y;
    for (int X = 0; X < W; ++X) EXPECT_EQ(Px(Image, X, H - 1), Marker.rgb()) << X;
    for (int X = 0; X <= W - 2; ++X) {
        EXPECT_EQ(Px(Image, X, 0), Black) << X;
        EXPECT_EQ(Px(Image, X, H - 2), Black) << X;
    }
    for (int Y = 0; Y <= H - 2; ++Y) {
        EXPECT_EQ(Px(Image, 0, Y), Black) << Y;
        EXPECT_EQ(Px(Image, W - 2, Y), Black) << Y;
    }
    for (int I = 1; I <= 2; ++I) {
        EXPECT_EQ(Px(Image, I, 15), White);
        EXPECT_EQ(Px(Image, 100, I), White);
        EXPECT_EQ(Px(Image, 100, H - 2 - I), White);
    }
    // The bar from x 3 to x 187 and from y 3 to y 27, outlined.
    EXPECT_EQ(Px(Image, 3, 15), Black);
    // The full bar spans 185 pixels, x 3 to 3 + 185 - 1 = 187, which is the 185 used in the next
    // test.
    EXPECT_EQ(Px(Image, 187, 15), Black);
    EXPECT_EQ(Px(Image, 100, 3), Black);
    EXPECT_EQ(Px(Image, 100, 27), Black);
    EXPECT_EQ(Px(Image, 188, 15), White);
    EXPECT_EQ(Px(Image, 100, 28), White);
    EXPECT_EQ(Px(Image, 186, 15), Highlight);
    EXPECT_EQ(Px(Image, 100, 26), Highlight);
}

// The bar's width is count * 185 / start value. The outline runs from x 3 to 3 + 92 - 1 = 94, with
// highlight inside it up to x 93.
TEST_F(PaintFixture, BarFollowsTheCountAgainstTheStartValue) {
    Wait->Start();  // from 60
    Wait->SetCaption("30");
    QImage Image = Shot();  // 30 * 185 / 60 = 92 pixels
    EXPECT_EQ(Px(Image, 93, 15), Highlight);
    EXPECT_EQ(Px(Image, 94, 15), Black);
    EXPECT_EQ(Px(Image, 95, 15), White);

    // 90 * 185 / 60 gives 277, so the highlight reaches x 189, beyond the full bar's right edge at
    // 187.
    Wait->SetCaption("90");  // wider than the full bar
    Image = Shot();
    EXPECT_EQ(Px(Image, 189, 15), Highlight);
    Wait->Stop();
}

// The caption's cell sits at (4, 8) on the highlight colour, drawn in the window-text colour.
TEST_F(PaintFixture, ZeroCountShowsOnlyTheCaption) {
    // At zero no bar is drawn, which leaves x 3 white. Only the caption's cell is filled, and the
    // red window-text ink is searched for within its 12 by 20 area.
    Wait->SetCaption("0");
    const QImage Image = Shot();
    EXPECT_EQ(Px(Image, 3, 15), White);
    EXPECT_EQ(Px(Image, 4, 8), Highlight);
    EXPECT_EQ(Px(Image, 4, 7), White);
    EXPECT_EQ(Px(Image, 3, 8), White);
    bool Ink = false;
    for (int Y = 8; Y < 8 + 20; ++Y)
        for (int X = 4; X < 4 + 12; ++X) Ink = Ink || qRed(Image.pixel(X, Y)) > 128;
    EXPECT_TRUE(Ink);
    // Past the caption cell, row 12 stays white across the whole width.
    for (int X = 20; X < 190; ++X) ASSERT_EQ(Px(Image, X, 12), White) << X;
}

// With start value 2, one Tick leaves count 1, which gives 1 * 185 / 2 = 92 pixels. That puts x 90
// inside the bar and x 100 outside it.
TEST_F(PaintFixture, TickRequestsARepaint) {
    Wait->SetCaption("2");
    Wait->Start();
    // Processing events lets the repaints requested by Start and Tick happen before the parent is
    // grabbed.
    QApplication::processEvents();
    Wait->Tick();  // "1": half the bar
    QApplication::processEvents();
    const QImage Image = Parent.grab().toImage().copy(Wait->geometry());
    EXPECT_EQ(Px(Image, 100, 15), White);
    EXPECT_EQ(Px(Image, 90, 15), Highlight);
    Wait->Stop();
}
