// Fuzz target of the offline copies' reader: any bytes, written as a copy file, are read through
// the store. It must not fault; it must read no more of the file than the file holds, and nothing
// of a file larger than the store takes; it returns a copy only when the file is read whole and
// the checksum line before the body holds for everything else; and a file it does not return as
// a copy is gone (damaged copies are deleted). A broken rule aborts, which the fuzzer reports.
#include "CopyFuzz.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/documents/OfflineCopies.h"

int64_t CopyFuzzCopiesReturned = 0;

namespace {

[[noreturn]] void Fail(const char* Why) {
    std::fprintf(stderr, "offline copy fuzz: %s\n", Why);
    std::abort();
}

// The bytes this thread has read through read(2) so far, and what reading that took itself.
struct TReadCount {
    int64_t Total = 0;
    int64_t ThisRead = 0;
};

TReadCount ThreadBytesRead() {
    const int Fd = open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    char Text[1024] = {};
    const ssize_t Got = Fd < 0 ? -1 : read(Fd, Text, sizeof Text - 1);
    if (Fd >= 0) close(Fd);
    const char* At = Got > 0 ? std::strstr(Text, "rchar: ") : nullptr;
    if (!At) Fail("cannot read /proc/thread-self/io");
    return {std::atoll(At + 7), Got};
}

// A folder of the target's own, removed at the end of the run.
struct TStore {
    std::string Folder;
    TOfflineCopies Copies;
    std::string Path;

    TStore() : Folder(MakeFolder()), Copies(QString::fromStdString(Folder), CopyFuzzStoreBytes) {
        Path = QFile::encodeName(Copies.PathOf(CopyFuzzUrl)).toStdString();
    }
    ~TStore() {
        unlink(Path.c_str());
        rmdir(Folder.c_str());
    }
    static std::string MakeFolder() {
        char Template[] = "/tmp/kelvara-copy-fuzz-XXXXXX";
        if (!mkdtemp(Template)) Fail("cannot make a folder");
        return Template;
    }
};

void WriteFile(const std::string& Path, std::string_view Bytes) {
    const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd < 0) Fail("cannot write the copy file");
    while (!Bytes.empty()) {
        const ssize_t Done = write(Fd, Bytes.data(), Bytes.size());
        if (Done <= 0) Fail("cannot write the copy file");
        Bytes.remove_prefix(size_t(Done));
    }
    close(Fd);
}

// The checksum line stands right before the body: "CRC-32: " and eight hexadecimal digits, then
// the header's empty line; it covers every other byte.
void CheckChecksum(std::string_view File, const std::string& Body) {
    constexpr size_t Line = 18;
    if (Body.size() + Line > File.size() || File.substr(File.size() - Body.size()) != Body)
        Fail("the returned body is not the file's end");
    const size_t At = File.size() - Body.size() - Line;
    const std::string_view Sum = File.substr(At, Line);
    if (Sum.substr(0, 8) != "CRC-32: " || Sum.substr(16) != "\n\n")
        Fail("no checksum line before the returned body");
    uLong Crc = crc32_z(0, nullptr, 0);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(File.data()), At);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Body.data()), Body.size());
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08lx", static_cast<unsigned long>(Crc));
    if (Sum.substr(8, 8) != Hex) Fail("a copy was returned whose checksum does not hold");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TStore Store;
    const std::string_view File(reinterpret_cast<const char*>(Data), Size);
    WriteFile(Store.Path, File);
    const TReadCount Before = ThreadBytesRead();
    const std::optional<TOfflineCopy> Copy = Store.Copies.Find(CopyFuzzUrl);
    const int64_t Read = ThreadBytesRead().Total - Before.Total - Before.ThisRead;
    if (Read > int64_t(Size)) Fail("read more than the file holds");
    if (int64_t(Size) > CopyFuzzStoreBytes && Read != 0)
        Fail("read some of a file larger than the store takes");
    if (!Copy) {
        if (access(Store.Path.c_str(), F_OK) == 0) Fail("a file that is no copy was left");
        return 0;
    }
    if (Read != int64_t(Size)) Fail("a copy was returned that was not read whole");
    CheckChecksum(File, Copy->Body);
    ++CopyFuzzCopiesReturned;
    return 0;
}
