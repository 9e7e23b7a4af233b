#pragma once
// A file written whole or not at all: a new file of our own beside its final name, written,
// synced and renamed over the name. A reader, another instance or a crash sees the old file or
// the new one, never half of one, and a link under the name is replaced, not followed.
#include <sys/types.h>

#include <string>
#include <string_view>

// A file descriptor, closed with its owner.
class TFd {
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd();
    TFd(TFd&& Other) noexcept : FFd(Other.Release()) {}
    TFd& operator=(TFd&& Other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release();

private:
    int FFd = -1;
};

struct TWholeFileWrite {
    int Error = 0;         // errno of the step that failed; 0 when the file is in place
    bool Created = false;  // the temporary file could be made: the folder takes new files
};

// Writes Data as Name in the folder open as Folder, the new file made with Mode (less the umask).
// Nothing is left of a write that failed.
TWholeFileWrite WriteWholeFile(int Folder, const std::string& Name, std::string_view Data,
                               mode_t Mode);

// A file read whole without ever blocking and never past a limit: opened O_NONBLOCK (a FIFO opens
// at once and is refused, never waited on), a regular file only, and one byte past the limit read
// so that a file that grew since it was measured is refused too.
struct TWholeFileRead {
    enum TOutcome : uint8_t { Read, Missing, NotAFile, TooLong, Failed };
    TOutcome Outcome = Missing;
    std::string Bytes;  // Read: the file's bytes
    int Error = 0;      // Failed: errno of the step that failed
    mode_t Mode = 0;    // NotAFile: what stands there instead (st_mode)
};

// Reads Name in the folder open as Folder (AT_FDCWD: Name is a path), at most Limit bytes; with
// FollowLinks false a link under the name is refused (Failed, ELOOP).
TWholeFileRead ReadWholeFile(int Folder, const std::string& Name, size_t Limit,
                             bool FollowLinks = true);

// The name a temporary file of WriteWholeFile was made for: "NAME" for ".NAME.RANDOM.tmp", where
// RANDOM is its 16 hex digits; empty for every other name.
std::string TemporaryOwner(std::string_view FileName);

// Errors after which no other file of the folder could be written either: its file system is
// full or read-only.
bool FailsEveryFile(int Error);

// The system's words for an error number: "No space left on device".
std::string SystemReason(int Error);
