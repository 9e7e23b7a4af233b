// A fixed amount of receive work, for instruction counts rather than seconds: under a loaded
// machine the timed benchmarks swing, while the instructions a request or a megabyte costs do
// not. Each kind of work is one function, so that callgrind counts it alone:
//   valgrind --tool=callgrind --toggle-collect='*SmallGets*' bench_receive_profile small 200
//   valgrind --tool=callgrind --toggle-collect='*LargeGet*' bench_receive_profile large 64
//   valgrind --tool=callgrind --toggle-collect='*IntoMemory*' bench_receive_profile memory 64
//   valgrind --tool=callgrind --toggle-collect='*ComponentStream*' bench_receive_profile socket
// and `strace -c -f` counts the system calls of the same work (the servers run in processes of
// their own, so only nginx's share needs leaving out). The argument is a count of requests or
// megabytes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchServers.h"
#include "ComponentStream.h"
#include "LoopbackStream.h"
#include "net/HttpProt.h"

namespace {

// noinline keeps each a frame of its own for --toggle-collect.
[[gnu::noinline]] bool SmallGets(THttpCli& Http, int Count) {
    for (int I = 0; I < Count; ++I) Http.Get();
    return Http.RcvdCount() == 100;
}

[[gnu::noinline]] bool LargeGet(THttpCli& Http, size_t Size) {
    Http.Get();
    return Http.RcvdCount() == static_cast<int64_t>(Size);
}

[[gnu::noinline]] bool IntoMemory(THttpCli& Http, size_t Size) {
    TMemoryStream Body;
    Http.SetRcvdStream(&Body);
    Http.Get();
    Http.SetRcvdStream(nullptr);
    return Body.Data().size() == Size;
}

[[gnu::noinline]] bool ComponentStream() {
    TStreamSender Sender;
    return ReceiveThroughComponent(Sender.Port()) == StreamBytes;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_receive_profile small|large|memory COUNT | socket\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // As the benchmarks run: the widget application's event loop on the off-screen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    if (argc < 2) return Usage();
    const std::string Kind = argv[1];
    if (Kind == "socket") return ComponentStream() ? 0 : 1;
    if (argc < 3) return Usage();
    const int Count = std::atoi(argv[2]);
    if (Count <= 0) return Usage();
    const size_t Size = static_cast<size_t>(Count) << 20;
    TBenchSite Site(Kind == "small" ? 0 : Size);
    if (!Site.StartNginx()) {
        std::fprintf(stderr, "nginx is not available\n");
        return 1;
    }
    THttpCli Http;
    bool Ok = false;
    if (Kind == "small") {
        Http.SetURL(Site.Url("/small.txt"));
        Http.Get();  // the first request pays for what is made once
        Ok = SmallGets(Http, Count);
    } else {
        Http.SetTimeout(0);  // as the benchmarks of large bodies have it
        Http.SetURL(Site.Url("/big.bin"));
        Ok = Kind == "large" ? LargeGet(Http, Size) : Kind == "memory" ? IntoMemory(Http, Size) : false;
    }
    if (!Ok) std::fprintf(stderr, "%s: wrong byte count\n", Kind.c_str());
    return Ok ? 0 : 1;
}
