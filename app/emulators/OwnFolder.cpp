/*
 * Decides whether a folder may take our files. FolderRefusal checks, in order, that stat succeeds,
 * that the path is a directory, that OwnerRefusal accepts its owner, and that access allows read,
 * write and search. It returns the first failure as "FOLDER: reason".
 */
#include "app/emulators/OwnFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/settings/WholeFile.h"

std::string OwnerRefusal(const std::string& Folder, unsigned Owner) {
    // The owner is compared with the effective uid, while access below checks against the real
    // uid.
    if (Owner == ::geteuid()) return {};
    return Folder + ": the folder is not yours (it belongs to user " + std::to_string(Owner) + ")";
}

std::string FolderRefusal(const std::string& Folder) {
    struct stat Info {};
    if (::stat(Folder.c_str(), &Info) != 0) return Folder + ": " + SystemReason(errno);
    if (!S_ISDIR(Info.st_mode)) return Folder + ": " + SystemReason(ENOTDIR);
    if (std::string Refusal = OwnerRefusal(Folder, Info.st_uid); !Refusal.empty()) return Refusal;
    if (::access(Folder.c_str(), R_OK | W_OK | X_OK) != 0) return Folder + ": " + SystemReason(errno);
    return {};
}

// lstat does not follow links, so a dangling link still counts as present.
bool PathExists(const std::string& Path) {
    struct stat Status {};
    return ::lstat(Path.c_str(), &Status) == 0;
}
