#pragma once
// A small file system of the test's own (tmpfs) mounted over a folder, for a full disk or a
// read-only one that root cannot write past. The mount is made in a mount namespace of the test
// process's own, never seen by the machine; where the system refuses that (no privilege),
// Refusal() says why and the test skips.
#include <QString>
#include <string>

class TScratchMount {
public:
    TScratchMount(const QString& Folder, size_t Bytes);
    ~TScratchMount();
    TScratchMount(const TScratchMount&) = delete;
    TScratchMount& operator=(const TScratchMount&) = delete;

    const std::string& Refusal() const { return FRefusal; }
    // Makes the mounted file system read-only; false with Refusal() set when it cannot.
    bool MakeReadOnly();

private:
    std::string FFolder;
    std::string FRefusal;
    bool FMounted = false;
};
