#include "app/CopyFolder.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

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

namespace {

TFd OpenFolder(const std::string& Path) {
    // O_DIRECTORY refuses whatever else stands there before it could be opened (a FIFO would
    // block).
    return TFd(open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
}

// Makes the missing folders of Path, each readable by the user alone; returns 0 or the error.
int MakeFolders(const std::string& Path) {
    for (size_t End = Path.find('/', 1);; End = Path.find('/', End + 1)) {
        const std::string Part = Path.substr(0, End);
        if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (End == std::string::npos) return 0;
    }
}

// A name of our own beside the copy, never one that exists already.
std::string TemporaryName(const std::string& Name) {
    unsigned long long Random = 0;
    if (getrandom(&Random, sizeof Random, 0) != sizeof Random)
        Random ^= static_cast<unsigned long long>(getpid()) << 20 ^ uintptr_t(&Random);
    char Hex[17];
    std::snprintf(Hex, sizeof Hex, "%016llx", Random);
    return "." + Name + "." + Hex + ".tmp";
}

bool WriteAll(int Fd, std::string_view Data) {
    while (!Data.empty()) {
        const ssize_t Written = write(Fd, Data.data(), Data.size());
        if (Written < 0 && errno == EINTR) continue;
        if (Written <= 0) {
            if (Written == 0) errno = EIO;
            return false;
        }
        Data.remove_prefix(size_t(Written));
    }
    return true;
}

// Errors after which no other copy could be written either: the folder's file system is full or
// read-only.
bool FailsEveryCopy(int Error) {
    return Error == ENOSPC || Error == EDQUOT || Error == EROFS;
}

}  // namespace

TCopyFolder::TCopyFolder(const std::string& Path, TMode Mode) : FPath(Path) {
    FDir = OpenFolder(Path);
    if (!FDir.Valid() && errno == ENOENT) {
        if (Mode == Existing) {
            FMissing = true;
            return;
        }
        if (const int Error = MakeFolders(Path)) {
            FRefusal =
                "Cannot make the folder for offline copies " + Path + ": " + SystemReason(Error);
            return;
        }
        FDir = OpenFolder(Path);
    }
    if (!FDir.Valid()) {
        FRefusal = "Cannot open the folder for offline copies " + Path + ": " + SystemReason(errno);
        return;
    }
    // Another user's folder could hold anything under our names, and take away what we write.
    struct stat Info = {};
    if (fstat(FDir.Get(), &Info) != 0 || Info.st_uid != geteuid()) {
        FDir = TFd();
        FRefusal = "The folder for offline copies " + Path +
                   " belongs to another user: no copies are kept or read";
    }
}

TCopyFolder::TRegularFile TCopyFolder::OpenRegular(const std::string& Name) const {
    TRegularFile File;
    File.Fd = TFd(openat(FDir.Get(), Name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!File.Fd.Valid()) {
        // ELOOP is a link; ENXIO a socket; EACCES a file we cannot read, of no use as a copy.
        File.Other = errno == ELOOP || errno == ENXIO || errno == EACCES || errno == EPERM;
    } else {
        struct stat Info = {};
        if (fstat(File.Fd.Get(), &Info) == 0 && S_ISREG(Info.st_mode)) {
            File.Size = Info.st_size;
            return File;
        }
        File.Fd = TFd();
        File.Other = true;
    }
    if (File.Other) Remove(Name);
    return File;
}

bool TCopyFolder::ReadExactly(int Fd, std::string& Into, size_t Count) {
    const size_t Start = Into.size();
    Into.resize(Start + Count);
    for (size_t Done = 0; Done < Count;) {
        const ssize_t Got = read(Fd, Into.data() + Start + Done, Count - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got <= 0) {
            Into.resize(Start + Done);
            return false;
        }
        Done += size_t(Got);
    }
    return true;
}

TCopyWriteError TCopyFolder::WriteError(TCopyWriteError::TScope Scope, const std::string& What,
                                        int Error) const {
    return {Scope, What + ": " + SystemReason(Error)};
}

TCopyWriteError TCopyFolder::Replace(const std::string& Name, std::string_view Data) const {
    if (!Open()) return {TCopyWriteError::EveryCopy, FRefusal};
    std::string Temporary;
    TFd File;
    for (int Try = 0; Try < 8 && !File.Valid(); ++Try) {
        Temporary = TemporaryName(Name);
        File = TFd(openat(FDir.Get(), Temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!File.Valid() && errno != EEXIST) break;
    }
    if (!File.Valid())
        return WriteError(TCopyWriteError::EveryCopy, "Cannot write offline copies in " + FPath,
                          errno);
    // Written to the disk before the rename, so that a crash leaves the old copy or the new one.
    const bool Written =
        WriteAll(File.Get(), Data) && fdatasync(File.Get()) == 0 && close(File.Release()) == 0;
    if (Written && renameat(FDir.Get(), Temporary.c_str(), FDir.Get(), Name.c_str()) == 0)
        return {};
    const int Error = errno;
    Remove(Temporary);
    if (FailsEveryCopy(Error))
        return WriteError(TCopyWriteError::EveryCopy, "Cannot write offline copies in " + FPath,
                          Error);
    return WriteError(TCopyWriteError::ThisCopy, "Cannot write the offline copy", Error);
}

void TCopyFolder::Remove(const std::string& Name) const {
    if (Open()) unlinkat(FDir.Get(), Name.c_str(), 0);
}

void TCopyFolder::Touch(const std::string& Name) const {
    if (Open()) utimensat(FDir.Get(), Name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}
