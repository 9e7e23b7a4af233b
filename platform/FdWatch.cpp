#include "platform/FdWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <memory>
#include <vector>

// A notifier and the watch it serves now; connected once, for all the watches it will serve.
class TFdNotifier {
public:
    explicit TFdNotifier(TFdWatch::TKind Kind) : Kind(Kind), Qt(QtType(Kind)) {
        QObject::connect(&Qt, &QSocketNotifier::activated, [this] {
            if (Owner) Owner->OnActivated(this->Kind);
        });
    }
    static QSocketNotifier::Type QtType(TFdWatch::TKind Kind) {
        constexpr QSocketNotifier::Type Types[] = {QSocketNotifier::Read, QSocketNotifier::Write,
                                                   QSocketNotifier::Exception};
        return Types[Kind];
    }

    const TFdWatch::TKind Kind;
    QSocketNotifier Qt;
    TFdWatch* Owner = nullptr;
};

namespace {
// Spare notifiers of this thread, disabled and serving no watch. A handful covers the
// connections a thread has open at once; beyond that they go.
constexpr size_t MaxSpare = 8;
thread_local std::vector<std::unique_ptr<TFdNotifier>> Spare[3];

TFdNotifier* TakeNotifier(TFdWatch::TKind Kind) {
    auto& Pool = Spare[Kind];
    if (Pool.empty()) return new TFdNotifier(Kind);
    TFdNotifier* N = Pool.back().release();
    Pool.pop_back();
    return N;
}

void GiveBack(TFdNotifier* N) {
    N->Owner = nullptr;
    // The descriptor goes after the watch: the notifier must not be registered for it then.
    if (N->Qt.isEnabled()) N->Qt.setEnabled(false);
    auto& Pool = Spare[N->Kind];
    if (Pool.size() < MaxSpare)
        Pool.emplace_back(N);
    else
        delete N;
}
}  // namespace

TFdWatch::TFdWatch(int Fd, TActivated OnActivated) : Fd(Fd), OnActivated(std::move(OnActivated)) {}

TFdWatch::~TFdWatch() {
    for (TFdNotifier* N : Notifiers)
        if (N) GiveBack(N);
}

void TFdWatch::Enable(TKind Kind, bool On) {
    TFdNotifier*& N = Notifiers[Kind];
    if (!N) {
        if (!On) return;
        // Given its descriptor while disabled, a notifier stays unknown to the event loop until
        // enabled; the descriptor-taking constructor registers at once, only to be disabled again.
        N = TakeNotifier(Kind);
        N->Qt.setSocket(Fd);
        N->Owner = this;
    }
    if (N->Qt.isEnabled() != On) N->Qt.setEnabled(On);
}

bool TFdWatch::Enabled(TKind Kind) const {
    return Notifiers[Kind] && Notifiers[Kind]->Qt.isEnabled();
}

bool TFdWatch::Possible() {
    return QCoreApplication::instance() != nullptr;
}
