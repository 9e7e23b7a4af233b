#pragma once
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs Trigger, which shows a window modally (a click, a key), and runs Act inside that window's
// modal loop; Act is expected to close the window. Returns when Trigger has returned. A window
// that Act leaves open is closed after ten seconds, so a failing test cannot hang.
inline bool IntoModal(const std::function<void()>& Trigger, const std::function<void()>& Act) {
    bool Ran = false;
    QTimer::singleShot(0, [&] {
        Ran = true;
        Act();
    });
    QTimer Rescue;
    Rescue.setSingleShot(true);
    QObject::connect(&Rescue, &QTimer::timeout, [] {
        if (QWidget* W = QApplication::activeModalWidget()) W->close();
    });
    Rescue.start(10000);
    Trigger();
    return Ran;
}

// IntoModal by a click on Button.
inline bool ClickIntoModal(QWidget* Button, const std::function<void()>& Act) {
    return IntoModal([Button] { QTest::mouseClick(Button, Qt::LeftButton); }, Act);
}
