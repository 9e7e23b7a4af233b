#pragma once
// The cache folder as the offline copies reach it: opened once per use and every file reached
// relative to it, so that nothing planted in it can lead a read or a write elsewhere. A link is
// never followed, a file that is not a regular one is never read (a FIFO would block the open for
// ever, a link to /dev/zero would read until memory runs out), and a copy is written to a new
// file of our own and renamed over its name, which replaces a link itself, never its target.
#include <sys/types.h>

#include <ctime>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings/WholeFile.h"

// Why a copy could not be written, and whether any other copy could be.
struct TCopyWriteError {
    enum TScope : uint8_t { None, ThisCopy, EveryCopy };
    TScope Scope = None;
    std::string Why;  // a sentence naming what failed, ending with the system's reason
};

class TCopyFolder {
public:
    enum TMode : uint8_t { Existing, Create };
    // Opens the folder at Path (a link to a folder is followed: the path is the user's own
    // choice). With Create, a missing folder is made first with mode 0700, and so are the missing
    // folders above it. A folder that is not the user's own is refused.
    TCopyFolder(const std::string& Path, TMode Mode);

    bool Open() const { return FDir.Valid(); }
    // True when the folder does not exist (and was not to be made).
    bool Missing() const { return FMissing; }
    // Why the folder cannot be used, naming it; empty when it is open or merely missing.
    const std::string& Refusal() const { return FRefusal; }

    // A regular file of the folder opened for reading, never through a link and never blocking,
    // with its size; Fd is not valid when there is none under Name. Whatever else stands under
    // Name (a link, a FIFO, a device, a socket) is removed: the name is ours, its target never
    // touched; a folder under the name is left alone.
    struct TRegularFile {
        TFd Fd;
        int64_t Size = 0;
        bool Other = false;  // something that is no regular file stood under the name
    };
    TRegularFile OpenRegular(const std::string& Name) const;
    // Reads exactly Count bytes at the file's position into Into's end; false on a short read.
    static bool ReadExactly(int Fd, std::string& Into, size_t Count);

    // Writes Data as Name through a new temporary file renamed over the name: a reader, another
    // instance or a crash never sees half a copy, and a link under the name is replaced, not
    // followed.
    TCopyWriteError Replace(const std::string& Name, std::string_view Data) const;
    void Remove(const std::string& Name) const;
    // Marks Name as used now; a link under the name is not followed.
    void Touch(const std::string& Name) const;

    // A write older than this was left by a crash: no running write takes so long.
    static constexpr time_t StaleAfterSeconds = 10 * 60;
    // Removes the temporary files of writes that never ended (app/WholeFile.h's names, for a name
    // IsOurs accepts) when they are regular files of this user, untouched for StaleAfterSeconds;
    // nothing is followed through a link.
    void RemoveStaleTemporaries(bool (*IsOurs)(std::string_view Name)) const;

private:
    TCopyWriteError WriteError(TCopyWriteError::TScope Scope, const std::string& What,
                               int Error) const;

    std::string FPath;
    TFd FDir;
    bool FMissing = false;
    std::string FRefusal;
};
