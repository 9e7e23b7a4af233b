/*
 * Reads a regular file whole under a byte limit without ever waiting on a FIFO, and replaces a
 * file whole by writing and syncing a randomly named temporary beside it, then renaming it over
 * the name. TFd owns one descriptor and closes it when destroyed or assigned over; Release hands
 * it out so its close can be checked. TemporaryOwner undoes the naming of TemporaryName and
 * accepts only names of exactly that shape.
 */
#include "app/settings/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

TWholeFileRead ReadWholeFile(int Folder, const std::string& Name, size_t Limit, bool FollowLinks) {
    TWholeFileRead Result;
    // Every failure goes through Fail, so Bytes stays empty unless the outcome is Read.
    const auto Fail = [&](TWholeFileRead::TOutcome Outcome, int Error = 0, mode_t Mode = 0) {
        Result.Outcome = Outcome;
        Result.Error = Error;
        Result.Mode = Mode;
        return Result;
    };
    // O_NONBLOCK keeps a FIFO's open from waiting for a writer; with FollowLinks false, O_NOFOLLOW
    // makes the open fail on a link with ELOOP.
    const int Flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (FollowLinks ? 0 : O_NOFOLLOW);
    const TFd File(openat(Folder, Name.c_str(), Flags));
    struct stat Info = {};
    if (!File.Valid()) {
        const int Error = errno;
        if (Error == ENOENT) return Fail(TWholeFileRead::Missing, Error);
        // A socket or a device may refuse to open at all: say what it is, as for one that opens.
        const int At = FollowLinks ? 0 : AT_SYMLINK_NOFOLLOW;
        // A link refused by O_NOFOLLOW is kept out of NotAFile, so it reports Failed with the
        // open's errno.
        if (fstatat(Folder, Name.c_str(), &Info, At) == 0 && !S_ISREG(Info.st_mode) && !S_ISLNK(Info.st_mode))
            return Fail(TWholeFileRead::NotAFile, Error, Info.st_mode);
        return Fail(TWholeFileRead::Failed, Error);
    }
    if (fstat(File.Get(), &Info) != 0) return Fail(TWholeFileRead::Failed, errno);
    if (!S_ISREG(Info.st_mode)) return Fail(TWholeFileRead::NotAFile, 0, Info.st_mode);
    if (Info.st_size < 0 || uint64_t(Info.st_size) > Limit) return Fail(TWholeFileRead::TooLong);
    // Room for the size measured and a byte more; a file that grows gets more, up to the limit.
    std::string Bytes(size_t(Info.st_size) + 1, '\0');
    // The spare byte lets read return 0 at the end without a resize when the measured size held.
    size_t Done = 0;
    for (;;) {
        if (Done == Bytes.size()) {
            // Limit 15, a file measured at 10 that grew to 20: the 11-byte buffer fills, grows to
            // min(16, 22) = 16, fills, and Done 16 past the limit ends the loop.
            if (Done > Limit) break;
            Bytes.resize(std::min(Limit + 1, Bytes.size() * 2));
        }
        const ssize_t Got = read(File.Get(), Bytes.data() + Done, Bytes.size() - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return Fail(TWholeFileRead::Failed, errno);
        if (Got == 0) break;
        Done += size_t(Got);
    }
    if (Done > Limit) return Fail(TWholeFileRead::TooLong);  // it grew meanwhile
    Bytes.resize(Done);
    Result.Outcome = TWholeFileRead::Read;
    Result.Bytes = std::move(Bytes);
    return Result;
}

std::string SystemReason(int Error) {
    return std::generic_category().message(Error);
}

TFd::~TFd() {
    if (FFd >= 0) close(FFd);
}

TFd& TFd::operator=(TFd&& Other) noexcept {
    if (this != &Other) {
        if (FFd >= 0) close(FFd);
        FFd = Other.Release();
    }
    return *this;
}

int TFd::Release() {
    return std::exchange(FFd, -1);
}

bool FailsEveryFile(int Error) {
    return Error == ENOSPC || Error == EDQUOT || Error == EROFS;
}

namespace {

constexpr size_t RandomDigits = 16;
constexpr std::string_view TemporarySuffix = ".tmp";

// A name of our own beside the file, never one that exists already.
std::string TemporaryName(const std::string& Name) {
    unsigned long long Random = 0;
    if (getrandom(&Random, sizeof Random, 0) != sizeof Random)
        Random ^= static_cast<unsigned long long>(getpid()) << 20 ^ uintptr_t(&Random);
    char Hex[RandomDigits + 1];
    // %016llx pads to exactly 16 lowercase hex digits, the shape TemporaryOwner accepts.
    std::snprintf(Hex, sizeof Hex, "%016llx", Random);
    return "." + Name + "." + Hex + std::string(TemporarySuffix);
}

bool WriteAll(int Fd, std::string_view Data) {
    while (!Data.empty()) {
        const ssize_t Written = write(Fd, Data.data(), Data.size());
        if (Written < 0 && errno == EINTR) continue;
        if (Written <= 0) {
            // A write of no bytes sets errno to EIO, so the caller always has an error number.
            if (Written == 0) errno = EIO;
            return false;
        }
        Data.remove_prefix(size_t(Written));
    }
    return true;
}

}  // namespace

std::string TemporaryOwner(std::string_view FileName) {
    const size_t Tail = 1 + RandomDigits + TemporarySuffix.size();  // ".RANDOM.tmp"
    // Tail is 1 + 16 + 4 = 21, so at least 23 characters: the leading dot, one of the name, and
    // Tail.
    if (FileName.size() < 1 + 1 + Tail || FileName.front() != '.' ||
        !FileName.ends_with(TemporarySuffix))
        return {};
    const std::string_view Random = FileName.substr(FileName.size() - Tail + 1, RandomDigits);
    if (FileName[FileName.size() - Tail] != '.' ||
        !std::all_of(Random.begin(), Random.end(),
                     [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); }))
        return {};
    // ".a.b.0123456789abcdef.tmp" gives "a.b": dots inside the name are kept.
    return std::string(FileName.substr(1, FileName.size() - 1 - Tail));
}

TWholeFileWrite WriteWholeFile(int Folder, const std::string& Name, std::string_view Data,
                               mode_t Mode) {
    std::string Temporary;
    TFd File;
    // O_EXCL fails with EEXIST on a name in use, and another name is tried, up to 8; any other
    // error ends the tries.
    for (int Try = 0; Try < 8 && !File.Valid(); ++Try) {
        Temporary = TemporaryName(Name);
        File = TFd(openat(Folder, Temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode));
        if (!File.Valid() && errno != EEXIST) break;
    }
    if (!File.Valid()) return {errno, false};
    // On the disk before the rename, so that a crash leaves the old file or the new one.
    const bool Written =
        WriteAll(File.Get(), Data) && fdatasync(File.Get()) == 0 && close(File.Release()) == 0;
    // The close goes through Release so its result counts and TFd does not close again; the rename
    // comes only after the data is synced.
    if (Written && renameat(Folder, Temporary.c_str(), Folder, Name.c_str()) == 0) return {0, true};
    // Saved before unlinkat can change errno.
    const int Error = errno;
    unlinkat(Folder, Temporary.c_str(), 0);
    // Created stays true: the temporary was made, and unlinkat has removed it.
    return {Error, true};
}
