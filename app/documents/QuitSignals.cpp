#include "app/documents/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app/documents/DocumentDownloads.h"

namespace {
int QuitPipe[2] = {-1, -1};
volatile sig_atomic_t Caught = 0;
std::atomic<bool> Ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside a signal handler");
TDocumentDownloads* RunDownloads = nullptr;

void AskToQuit(int Signal) {
    const int Saved = errno;
    Caught = Signal;
    Ending.store(true, std::memory_order_relaxed);
    const char Byte = 0;
    [[maybe_unused]] const ssize_t Written = write(QuitPipe[1], &Byte, 1);
    errno = Saved;
}

// Runs inside whichever message loop is turning: the download's own (its Get then returns
// cancelled) or a window's. Exiting the application tells every loop running to return, and
// stops any loop started afterwards from turning at all.
void EndRun() {
    if (RunDownloads) RunDownloads->EndForGood();
    QCoreApplication::exit(0);
}
}  // namespace

void EndRunOnTerminationSignals() {
    if (QuitPipe[0] >= 0 || pipe2(QuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* Notifier = new QSocketNotifier(QuitPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(Notifier, &QSocketNotifier::activated, qApp, [Notifier] {
        Notifier->setEnabled(false);
        EndRun();
    });
    struct sigaction Action = {};
    Action.sa_handler = AskToQuit;
    sigemptyset(&Action.sa_mask);
    // Once caught, the next one is the system's: a run that somehow does not end can still be
    // ended with a second Ctrl+C.
    Action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(Signal, &Action, nullptr);
}

void EndDownloadsOnTerminationSignals(TDocumentDownloads* Downloads) {
    RunDownloads = Downloads;
}

int TerminationSignal() {
    return Caught;
}

const std::atomic<bool>* RunEnding() {
    return &Ending;
}
