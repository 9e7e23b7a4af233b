#pragma once
#include <QFont>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Events.h"
#include "net/WaitControl.h"

class QPainter;

using TWaitEvent = std::function<void(TObject* Sender, int32_t Count)>;

// A countdown shown as a number and a shrinking bar, and a modal wait on it. While RunModal waits,
// the application keeps painting and handling its messages, but every key press and left or right
// button press in any of its windows is dropped with a beep.
class TWait : public QWidget, public TWaitControl {
public:
    // A control on a parent is visible by default; one without a parent stays hidden until shown,
    // so that constructing it never opens a window.
    explicit TWait(QWidget* Parent = nullptr);
    ~TWait() override;

    // The current count as decimal text; Start reads the start value from it.
    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Value) override { FCaption = Value; }
    // 0 while RunModal waits, 1 after Stop, 2 after running out.
    int32_t ModalResult() const { return FModalResult; }
    void SetModalResult(int32_t Value) { FModalResult = Value; }
    // Milliseconds per count.
    uint16_t Interval() const { return static_cast<uint16_t>(FTimer.interval()); }
    void SetInterval(uint16_t Value) { FTimer.setInterval(Value); }
    bool Running() const override { return FTimer.isActive(); }
    bool Visible() const override { return !isHidden(); }
    void SetVisible(bool Value) override { setVisible(Value); }

    void Start() override;
    void Stop() override;
    // Ends by Stop from a handler that runs inside it, or by running out; waits for messages
    // between passes instead of spinning. An exception from a handler abandons the countdown
    // and leaves through it.
    void RunModal() override;
    // Caption back to the last start value.
    virtual void ResetCount();

    TWaitEvent OnWait;         // each tick, with the new count
    TNotifyEvent OnWaiting;    // each pass of RunModal's loop
    TNotifyEvent OnWaitStart;  // at the end of Start
    TNotifyEvent OnWaitStop;   // at the end of Stop
    TNotifyEvent OnTimeout;    // when the count reaches 0

protected:
    // One count down; the timer's handler.
    void Tick();
    virtual void Paint(QPainter& Canvas);
    void paintEvent(QPaintEvent* E) override;

private:
    void Abandon();

    QFont FFont;
    std::string FCaption = "60";
    QTimer FTimer;
    int32_t FModalResult = 0;
    int32_t FStartCount = 60;  // never 0: the bar's full width
};
