// The HTTP client against real servers on loopback, each figure beside its yardstick measured in
// the same run: curl and a plain receive loop for a large body, ab for many small requests, and
// the client's CPU time while a server drips a few bytes a second.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "BenchServers.h"
#include "BenchTargets.h"
#include "net/HttpProt.h"
#include "support/TestCertificates.h"
#include "support/TestServer.h"

namespace {

double ProcessCpuSeconds() {
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return static_cast<double>(U.ru_utime.tv_sec + U.ru_stime.tv_sec) +
           static_cast<double>(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

// The yardstick: one GET read with a blocking 8191-byte recv loop until the server closes.
size_t PlainReceiveLoop(uint16_t Port, const std::string& Path) {
    const int Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(Port);
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size_t Total = 0;
    if (connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0) {
        const std::string Rq = "GET " + Path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(Fd, Rq.data(), Rq.size(), MSG_NOSIGNAL);
        char Buf[8191];
        for (ssize_t N; (N = recv(Fd, Buf, sizeof Buf, 0)) > 0;) Total += static_cast<size_t>(N);
    }
    close(Fd);
    return Total;
}

double AbRequestsPerSecond(const std::string& Url, int Count) {
    const std::string Out = "/tmp/kv-bench-ab-" + std::to_string(getpid());
    if (std::system(
            ("ab -q -n " + std::to_string(Count) + " -c 1 " + Url + " >" + Out + " 2>/dev/null")
                .c_str()) != 0)
        return -1;
    std::ifstream In(Out);
    std::string Line;
    double Rps = -1;
    while (std::getline(In, Line))
        if (Line.rfind("Requests per second:", 0) == 0) Rps = std::stod(Line.substr(20));
    std::remove(Out.c_str());
    return Rps;
}

void LargeBodyFromNginx(benchmark::State& State) {
    constexpr size_t Size = 256u << 20;
    TBenchSite Site(Size);
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    THttpCli Http;
    Http.SetTimeout(0);
    Http.SetURL(Site.Url("/big.bin"));
    double Get = 0, Loop = 0, Curl = 0;
    bool GetFirst = true;
    // The client and the loop take turns at going first: whichever follows the other finds the
    // machine warmed (or disturbed) by it.
    for (auto _ : State) {
        const auto TimeLoop = [&] {
            Loop += Seconds([&] { PlainReceiveLoop(Site.Port(), "/big.bin"); });
        };
        if (!GetFirst) TimeLoop();
        Get += Seconds([&] { Http.Get(); });
        if (GetFirst) TimeLoop();
        GetFirst = !GetFirst;
        Curl += TimeCommand("curl -s -o /dev/null " + Site.Url("/big.bin"));
    }
    if (Http.RcvdCount() != static_cast<int64_t>(Size)) State.SkipWithError("short body");
    const double N = static_cast<double>(State.iterations()), MB = Size / 1048576.0;
    State.counters["get_MBps"] = MB * N / Get;
    State.counters["loop_MBps"] = MB * N / Loop;
    State.counters["curl_MBps"] = MB * N / Curl;
    ReportRatio(State, "get_vs_loop", Loop / Get, 0.95);
    State.counters["get_vs_curl"] = Curl / Get;
}
BENCHMARK(LargeBodyFromNginx)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same body over TLS: the yardstick is curl, whose TLS is OpenSSL's as well.
void LargeBodyOverHttps(benchmark::State& State) {
    constexpr size_t Size = 256u << 20;
    TBenchSite Site(Size);
    if (!Site.StartNginxTls()) return State.SkipWithError("nginx or openssl is not available");
    const TScopedTrust Trust(Site.Authority());
    THttpCli Http;
    Http.SetTimeout(0);
    Http.SetURL(Site.Url("/big.bin"));
    double Get = 0, Curl = 0;
    for (auto _ : State) {
        Get += Seconds([&] { Http.Get(); });
        Curl += TimeCommand("curl -s -o /dev/null --cacert " + Site.Authority().string() + " " +
                            Site.Url("/big.bin"));
    }
    if (Http.RcvdCount() != static_cast<int64_t>(Size)) State.SkipWithError("short body");
    if (Curl <= 0) State.SkipWithError("curl failed");
    const double N = static_cast<double>(State.iterations()), MB = Size / 1048576.0;
    State.counters["get_MBps"] = MB * N / Get;
    State.counters["curl_MBps"] = MB * N / Curl;
    State.counters["get_vs_curl"] = Curl / Get;
}
BENCHMARK(LargeBodyOverHttps)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void IntoMemoryFromPythonServer(benchmark::State& State) {
    constexpr size_t Size = 50u << 20;
    TBenchSite Site(Size);
    if (!Site.StartPython()) return State.SkipWithError("python3 is not available");
    THttpCli Http;
    Http.SetTimeout(0);
    Http.SetURL(Site.Url("/big.bin"));
    double Get = 0, Curl = 0;
    bool GetFirst = true;
    for (auto _ : State) {
        const auto TimeCurl = [&] {
            Curl += TimeCommand("curl -s -o /dev/null " + Site.Url("/big.bin"));
        };
        if (!GetFirst) TimeCurl();
        TMemoryStream Body;
        Http.SetRcvdStream(&Body);
        Get += Seconds([&] { Http.Get(); });
        Http.SetRcvdStream(nullptr);
        if (Body.Data().size() != Size) State.SkipWithError("short body");
        if (GetFirst) TimeCurl();
        GetFirst = !GetFirst;
    }
    const double N = static_cast<double>(State.iterations()), MB = Size / 1048576.0;
    State.counters["get_MBps"] = MB * N / Get;
    State.counters["curl_MBps"] = MB * N / Curl;
    ReportRatio(State, "get_vs_curl", Curl / Get, 0.9);
}
BENCHMARK(IntoMemoryFromPythonServer)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Small requests are a few tens of microseconds each, so the rate follows the machine's mood of the
// moment; the client and ab therefore take turns in rounds of Round requests, each going first
// as often as the other, and each side's rate is its requests over the sum of its rounds' times.
void SmallGetsAgainstAb(benchmark::State& State) {
    constexpr int Count = 1000, Round = 50;
    TBenchSite Site(0);
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    THttpCli Http;
    Http.SetURL(Site.Url("/small.txt"));
    double Get = 0, Ab = 0;
    bool GetFirst = true;
    const auto GetRound = [&] {
        Get += Seconds([&] {
            for (int I = 0; I < Round; ++I) Http.Get();
        });
    };
    const auto AbRound = [&] {
        const double Rps = AbRequestsPerSecond(Site.Url("/small.txt"), Round);
        if (Rps <= 0) return false;
        Ab += Round / Rps;
        return true;
    };
    for (auto _ : State) {
        for (int Done = 0; Done < Count; Done += Round, GetFirst = !GetFirst) {
            if (GetFirst) GetRound();
            if (!AbRound()) return State.SkipWithError("ab failed");
            if (!GetFirst) GetRound();
        }
    }
    const double Requests = Count * static_cast<double>(State.iterations());
    State.counters["get_rps"] = Requests / Get;
    State.counters["ab_rps"] = Requests / Ab;
    ReportRatio(State, "get_vs_ab", Ab / Get, 1.0);
}
BENCHMARK(SmallGetsAgainstAb)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server is a separate process, so that the process's CPU time is the client's alone.
void CpuWhileTheServerDrips(benchmark::State& State) {
    const std::string Python = FindProgram("python3");
    if (Python.empty()) return State.SkipWithError("python3 is not available");
    const uint16_t Port = UnusedLoopbackPort();
    std::ostringstream Script;
    Script << "import socket,time\n"
           << "s=socket.socket();s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
           << "s.bind(('127.0.0.1'," << Port << "));s.listen(1)\n"
           << "while True:\n"
           << " c,_=s.accept()\n"
           << " try:\n"
           << "  if c.recv(65536):\n"  // the start-up probe sends nothing
           << "   c.sendall(b'HTTP/1.0 200 OK\\r\\n\\r\\n')\n"
           << "   for i in range(8):\n    time.sleep(0.5);c.sendall(b'drip')\n"
           << " except OSError: pass\n"
           << " c.close()\n";
    TChildProcess Server({Python, "-c", Script.str()});
    if (!Server.WaitForPort(Port)) return State.SkipWithError("drip server did not start");
    THttpCli Http;
    Http.SetURL("http://127.0.0.1:" + std::to_string(Port) + "/");
    double Wall = 0, Cpu = 0;
    for (auto _ : State) {
        const double Cpu0 = ProcessCpuSeconds();
        Wall += Seconds([&] { Http.Get(); });
        Cpu += ProcessCpuSeconds() - Cpu0;
    }
    if (Http.RcvdCount() != 32) State.SkipWithError("drip body incomplete");
    State.counters["cpu_percent"] = 100 * Cpu / Wall;
    State.counters["wall_s"] = Wall / static_cast<double>(State.iterations());
}
BENCHMARK(CpuWhileTheServerDrips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
