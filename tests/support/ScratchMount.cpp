/*
 * Gets a private mount namespace once per process, then mounts a size-limited tmpfs over the
 * folder. Any failure is kept as text in FRefusal rather than thrown. The destructor detaches the
 * mount, and MakeReadOnly remounts it read-only.
 */
#include "support/ScratchMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace {
// The process leaves the machine's mount namespace once, and nothing it mounts propagates back.
std::string PrivateNamespace() {
    // The static initializer runs unshare and the private remount only on the first call. Later
    // calls return the same text, where empty means success.
    static const std::string Refusal = []() -> std::string {
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of our own: ") + std::strerror(errno);
        // Marking / and everything below it private, recursively, keeps later mounts from
        // propagating back to the parent namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return {};
    }();
    return Refusal;
}
}  // namespace

TScratchMount::TScratchMount(const QString& Folder, size_t Bytes)
    : FFolder(QFile::encodeName(Folder).toStdString()), FRefusal(PrivateNamespace()) {
    if (!FRefusal.empty()) return;
    // For example, Bytes 4096 gives "size=4096,mode=0700".
    const std::string Options = "size=" + std::to_string(Bytes) + ",mode=0700";
    if (mount("kelvara-test", FFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) != 0)
        FRefusal = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    // FMounted is true only when both the namespace and the mount succeeded, so the destructor
    // never unmounts a folder it did not mount.
    FMounted = FRefusal.empty();
}

TScratchMount::~TScratchMount() {
    // MNT_DETACH unmounts lazily, so files still open in the folder do not make the unmount fail.
    if (FMounted) umount2(FFolder.c_str(), MNT_DETACH);
}

bool TScratchMount::MakeReadOnly() {
    // nosuid and nodev are repeated because a remount replaces the mount's flags with the ones
    // given.
    if (FMounted && mount(nullptr, FFolder.c_str(), nullptr,
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
        return true;
    FRefusal = std::string("cannot make the tmpfs read-only: ") + std::strerror(errno);
    return false;
}
