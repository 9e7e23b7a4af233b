#include "support/Pump.h"

#include <QDeadlineTimer>
#include <QTimer>

#include "platform/Windows.h"

namespace {
// WaitMessage sleeps until something arrives; a ticking Qt timer guarantees that something does,
// so a deadline is noticed even when nothing else happens.
template <class F>
void WaitWithTicks(F&& KeepGoing) {
    QTimer Tick;
    Tick.start(10);
    while (KeepGoing()) WaitMessage();
}
}  // namespace

bool PumpUntil(const std::function<bool()>& Done, unsigned TimeoutMs) {
    QDeadlineTimer Deadline(TimeoutMs);
    // Done is asked once per turn and never again after it held: it may consume what it checks.
    bool Held = false;
    ProcessMessages();
    WaitWithTicks([&] { return !(Held = Done()) && !Deadline.hasExpired(); });
    return Held;
}

void PumpFor(unsigned Ms) {
    QDeadlineTimer Deadline(Ms);
    WaitWithTicks([&] { return !Deadline.hasExpired(); });
}
