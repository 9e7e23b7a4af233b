// The benchmark programs' start: a widget application on Qt's off-screen platform, so that
// the window system, timers, sockets and text documents work as in the program.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/QtDesktop.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    UseQtDesktop();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
