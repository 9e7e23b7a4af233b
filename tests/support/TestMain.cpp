#include <gmock/gmock.h>

#include <QApplication>

// Every test program runs with a widget application on Qt's off-screen platform, so the window
// system, timers and sockets turn exactly as they do in the program, without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
