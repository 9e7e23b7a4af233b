#pragma once
// Sees every event Qt delivers, to any object, while it lives: for tests of what the message loop
// costs, which the events of the loop's own helpers show.
#include <QCoreApplication>
#include <QObject>
#include <functional>

class TEventWatch : public QObject {
public:
    explicit TEventWatch(std::function<void(QObject*, QEvent*)> See) : See(std::move(See)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* E) override {
        See(Watched, E);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> See;
};
