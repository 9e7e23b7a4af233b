#pragma once
// The start every test program shares: Qt's off-screen platform, so the window system, timers and
// sockets turn exactly as they do in the program without a display, and a cache and settings
// folder of the run's own. The application object is a widget application's where the tests show
// windows, and Qt Core's alone where the code under test needs no more.
#include <gmock/gmock.h>

#include <QByteArray>
#include <QTemporaryDir>

template <class TApplication>
int RunTests(int argc, char** argv, void (*Started)() = nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offline copies go to a cache folder of the run's own, never into the user's.
    QTemporaryDir Cache;
    qputenv("XDG_CACHE_HOME", Cache.path().toLocal8Bit());
    // Settings likewise, and the developer's proxy never stands between a test and its servers.
    QTemporaryDir Config;
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    for (const char* Name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(Name);
    TApplication App(argc, argv);
    if (Started) Started();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
