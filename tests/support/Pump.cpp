#include "support/Pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "platform/Windows.h"

bool PumpUntil(const std::function<bool()>& Done, unsigned TimeoutMs) {
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired()) return false;
        // Bounded waits: something must wake us, and a short Qt wait guarantees it.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ProcessMessages();
    }
    return true;
}

void PumpFor(unsigned Ms) {
    QDeadlineTimer Deadline(Ms);
    while (!Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ProcessMessages();
    }
}
