#pragma once
// A loopback relay that holds every piece it forwards for a fixed time in each direction, as a
// link with that much latency would: it accepts on a port of its own, connects each client to the
// target port, and writes each read on the other side once the delay has passed. Queueing in the
// kernel (netem) is not available to the benchmarks; this stands in for it on one thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class TDelayRelay {
public:
    TDelayRelay(uint16_t Target, std::chrono::milliseconds Delay);
    ~TDelayRelay();
    TDelayRelay(const TDelayRelay&) = delete;
    TDelayRelay& operator=(const TDelayRelay&) = delete;

    // 0 when it could not listen.
    uint16_t Port() const { return FPort; }

private:
    void Run();

    uint16_t FTarget;
    std::chrono::milliseconds FDelay;
    int FListenFd = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
