// Start-up to the first shown window, and the memory it takes, of the program's main window
// against a bare Qt window showing one button, each started as a process of its own in the same
// run. The child runs the program's own start (the same steps as main) and ends at its first paint.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <string>

#include "app/windows/Application.h"
#include "app/windows/MainForm.h"

namespace {

std::string Self;

// Ends the process at the window's first paint: what a user waits for.
class TFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) _exit(0);
        return false;
    }
};

int ShowAndQuit(QWidget& Window) {
    TFirstPaint Filter;
    Window.installEventFilter(&Filter);
    Window.show();
    QElapsedTimer Waited;
    Waited.start();
    while (Waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return 1;  // never painted
}

int RunChild(const char* Which, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    if (std::strcmp(Which, "bare") == 0) {
        QWidget Window;
        QPushButton Button("Button", &Window);
        return ShowAndQuit(Window);
    }
    App.setWindowIcon(QIcon(":/art/icon.png"));
    TMain_Form Main;
    return ShowAndQuit(Main);
}

// Seconds from the start of the child to its end, and its peak resident memory in KiB.
bool Launch(const char* Which, double& Seconds, long& PeakKiB) {
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        execl(Self.c_str(), Self.c_str(), "--child", Which, static_cast<char*>(nullptr));
        _exit(127);
    }
    int Status = 0;
    rusage Usage{};
    if (Pid < 0 || wait4(Pid, &Status, 0, &Usage) != Pid) return false;
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    PeakKiB = Usage.ru_maxrss;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

void StartUpAgainstABareWindow(benchmark::State& State) {
    double App = 0, Bare = 0;
    long AppKiB = 0, BareKiB = 0;
    for (auto _ : State) {
        double S;
        long K;
        if (!Launch("app", S, K)) return State.SkipWithError("the program did not show");
        App += S;
        AppKiB = std::max(AppKiB, K);
        if (!Launch("bare", S, K)) return State.SkipWithError("the bare window did not show");
        Bare += S;
        BareKiB = std::max(BareKiB, K);
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["app_ms"] = 1000 * App / N;
    State.counters["bare_ms"] = 1000 * Bare / N;
    State.counters["app_vs_bare"] = App / Bare;  // target: at most 1.2
    State.counters["app_mib"] = AppKiB / 1024.0;
    State.counters["bare_mib"] = BareKiB / 1024.0;
    State.counters["mem_vs_bare"] = static_cast<double>(AppKiB) / BareKiB;  // target: at most 1.2
}
BENCHMARK(StartUpAgainstABareWindow)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], 1, argv);
    Self = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
