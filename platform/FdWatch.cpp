#include "platform/FdWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {
constexpr QSocketNotifier::Type QtType[] = {QSocketNotifier::Read, QSocketNotifier::Write,
                                            QSocketNotifier::Exception};
}

TFdWatch::TFdWatch(int Fd, TActivated OnActivated) : Fd(Fd), OnActivated(std::move(OnActivated)) {}

TFdWatch::~TFdWatch() = default;

void TFdWatch::Enable(TKind Kind, bool On) {
    auto& N = Notifiers[Kind];
    if (!N) {
        if (!On) return;
        // Made without its descriptor, a notifier stays unknown to the event loop until enabled;
        // the descriptor-taking constructor registers at once, only to be disabled again.
        N = std::make_unique<QSocketNotifier>(QtType[Kind]);
        N->setSocket(Fd);
        QObject::connect(N.get(), &QSocketNotifier::activated,
                         [this, Kind] { OnActivated(Kind); });
    }
    if (N->isEnabled() != On) N->setEnabled(On);
}

bool TFdWatch::Enabled(TKind Kind) const {
    return Notifiers[Kind] && Notifiers[Kind]->isEnabled();
}

bool TFdWatch::Possible() {
    return QCoreApplication::instance() != nullptr;
}
