// Receiving a large stream over loopback through the socket component (read notifications,
// Receive into an 8192-byte buffer, as the HTTP client does) against a plain blocking loop of
// 8191-byte recv calls on the same data in the same run. The figure that matters is the ratio.
// Loopback throughput on a small machine swings by half from one second to the next (where the
// scheduler puts sender and receiver, what else runs), so the two take turns, many times, each
// going first as often as the other: both then see the same machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "BenchTargets.h"
#include "ComponentStream.h"
#include "LoopbackStream.h"

namespace {
// Seconds to receive the whole stream through the component and the message loop.
double ComponentReceive() {
    TStreamSender Sender;
    const auto Start = std::chrono::steady_clock::now();
    const int64_t Got = ReceiveThroughComponent(Sender.Port());
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (Got != StreamBytes) throw std::runtime_error("component: stream incomplete");
    return Seconds;
}

void BM_ReceiveStream(benchmark::State& State) {
    double Component = 0, Blocking = 0;
    bool ComponentFirst = true;
    for (auto _ : State) {
        if (ComponentFirst) {
            Component += ComponentReceive();
            Blocking += BlockingReceive();
        } else {
            Blocking += BlockingReceive();
            Component += ComponentReceive();
        }
        ComponentFirst = !ComponentFirst;
    }
    const double Iterations = static_cast<double>(State.iterations());
    const double MiB = static_cast<double>(StreamBytes) / (1 << 20);
    State.counters["component_MiBps"] = MiB * Iterations / Component;
    State.counters["blocking_MiBps"] = MiB * Iterations / Blocking;
    // component throughput / blocking throughput
    ReportRatio(State, "ratio", Blocking / Component, 0.95);
}
BENCHMARK(BM_ReceiveStream)->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace
