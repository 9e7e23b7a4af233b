#include "platform/FdWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {
constexpr QSocketNotifier::Type QtType[] = {QSocketNotifier::Read, QSocketNotifier::Write,
                                            QSocketNotifier::Exception};
}

TFdWatch::TFdWatch(int Fd, TActivated OnActivated) {
    for (int K = Read; K <= Exception; ++K) {
        auto& N = Notifiers[K];
        N = std::make_unique<QSocketNotifier>(Fd, QtType[K]);
        N->setEnabled(false);
        QObject::connect(N.get(), &QSocketNotifier::activated,
                         [OnActivated, K] { OnActivated(static_cast<TKind>(K)); });
    }
}

TFdWatch::~TFdWatch() = default;

void TFdWatch::Enable(TKind Kind, bool On) {
    if (Notifiers[Kind]->isEnabled() != On) Notifiers[Kind]->setEnabled(On);
}

bool TFdWatch::Enabled(TKind Kind) const {
    return Notifiers[Kind]->isEnabled();
}

bool TFdWatch::Possible() {
    return QCoreApplication::instance() != nullptr;
}
