#include <gmock/gmock.h>

#include <QApplication>
#include <QTemporaryDir>

// Every test program runs with a widget application on Qt's off-screen platform, so the window
// system, timers and sockets turn exactly as they do in the program, without a display, and with
// a cache folder of its own.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offline copies go to a cache folder of the run's own, never into the user's.
    QTemporaryDir Cache;
    qputenv("XDG_CACHE_HOME", Cache.path().toLocal8Bit());
    // Settings likewise, and the developer's proxy never stands between a test and its servers.
    QTemporaryDir Config;
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    for (const char* Name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(Name);
    QApplication App(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
