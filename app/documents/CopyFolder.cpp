/*
 * Opens the offline-copy folder once, checks that the effective user owns it, and then reaches
 * each file through that descriptor (openat, fstatat, unlinkat, utimensat), so renaming or
 * relinking the path afterwards cannot redirect a call. The constructor leaves an open descriptor,
 * FMissing set, or a refusal sentence. Replace, Remove, Touch and RemoveStaleTemporaries check
 * Open() first and do nothing when it is false, except that Replace returns the refusal.
 */
#include "app/documents/CopyFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TFd OpenFolder(const std::string& Path) {
    // O_DIRECTORY refuses whatever else stands there before it could be opened (a FIFO would
    // block).
    return TFd(open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
}

// Makes the missing folders of Path, each readable by the user alone; returns 0 or the error.
int MakeFolders(const std::string& Path) {
    // Searching from index 1 skips a leading slash: "/home/u/c" makes "/home", "/home/u", then
    // "/home/u/c". EEXIST passes existing levels, and End == npos ends the loop on the whole path.
    for (size_t End = Path.find('/', 1);; End = Path.find('/', End + 1)) {
        const std::string Part = Path.substr(0, End);
        if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (End == std::string::npos) return 0;
    }
}

}  // namespace

TCopyFolder::TCopyFolder(const std::string& Path, TMode Mode) : FPath(Path) {
    FDir = OpenFolder(Path);
    // Only a missing path leads to creation; any other open error, or a failed reopen after
    // creation, reaches the refusal below with that errno.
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
    // fstat on the descriptor checks the folder actually opened, not whatever the path names now;
    // clearing FDir makes Open() false for every later call.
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
        // A folder opens read-only, fails S_ISREG and is passed to Remove, but unlinkat without
        // AT_REMOVEDIR fails on a folder, so it stays.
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
        // EINTR is retried; at end of file or on an error, Into is cut back to the bytes read,
        // e.g. 60 of 100 leaves Into 60 bytes longer and returns false.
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
    const TWholeFileWrite Write = WriteWholeFile(FDir.Get(), Name, Data, 0600);
    if (!Write.Error) return {};
    // When the write failed before its file was created, or with an error FailsEveryFile accepts,
    // no other copy is expected to fare better.
    if (!Write.Created || FailsEveryFile(Write.Error))
        return WriteError(TCopyWriteError::EveryCopy, "Cannot write offline copies in " + FPath,
                          Write.Error);
    return WriteError(TCopyWriteError::ThisCopy, "Cannot write the offline copy", Write.Error);
}

void TCopyFolder::Remove(const std::string& Name) const {
    if (Open()) unlinkat(FDir.Get(), Name.c_str(), 0);
}

void TCopyFolder::Touch(const std::string& Name) const {
    if (Open()) utimensat(FDir.Get(), Name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void TCopyFolder::RemoveStaleTemporaries(bool (*IsOurs)(std::string_view Name)) const {
    if (!Open()) return;
    // A listing of its own: the folder's descriptor keeps serving the other calls.
    const int Fd = fcntl(FDir.Get(), F_DUPFD_CLOEXEC, 0);
    DIR* Listing = Fd < 0 ? nullptr : fdopendir(Fd);
    if (!Listing) {
        if (Fd >= 0) close(Fd);
        return;
    }
    // The duplicate shares FDir's file offset, so the listing is rewound to begin at the first
    // entry.
    rewinddir(Listing);
    // With StaleAfterSeconds at 600, only files last modified over ten minutes ago are removed.
    const time_t Stale = time(nullptr) - StaleAfterSeconds;
    while (const dirent* Entry = readdir(Listing)) {
        const std::string Owner = TemporaryOwner(Entry->d_name);
        struct stat Info = {};
        if (Owner.empty() || !IsOurs(Owner) ||
            fstatat(FDir.Get(), Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(Info.st_mode) && Info.st_uid == geteuid() && Info.st_mtime < Stale)
            unlinkat(FDir.Get(), Entry->d_name, 0);
    }
    closedir(Listing);
}
