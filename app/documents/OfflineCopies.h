#pragma once
// The offline copies: every list and code page that downloaded whole, kept in the user's cache
// folder so that it can be shown again without the network. One file per URL, named by a hash of
// the URL so that no URL can name a path outside the folder; the body and what the server said of
// it (Last-Modified, ETag) sit in the same file, so that one atomic rename replaces both. Two
// instances of the program share nothing but these files. What the folder must be and which files
// are read is in app/CopyFolder.h; the bytes of a copy in app/CopyFormat.h.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Exception.h"

struct TOfflineCopy {
    std::string Url;
    std::string LastModified;  // the server's Last-Modified, empty when it sent none
    std::string ETag;          // the server's ETag, empty when it sent none
    std::string Date;          // the server's Date, empty when it sent none
    QDateTime Saved;           // when the body was downloaded (UTC)
    std::string Body;
    uint32_t Checksum = 0;     // as the header of the copy read from disk holds it; not written
};

// Why a copy was not kept; true when it was.
struct TKeepResult {
    enum TScope : uint8_t { Kept, ThisCopy, EveryCopy };
    TScope Scope = Kept;
    // A sentence with the system's reason: "Cannot write offline copies in /x/kelvara: No space
    // left on device".
    std::string Why;
    explicit operator bool() const { return Scope == Kept; }
};

// Raised where a copy was to be made and was not: with EveryCopy, no other copy can be made
// either (the folder cannot be made, is not the user's, or cannot be written).
class ECopyNotKept : public Exception {
public:
    ECopyNotKept(const std::string& Why, bool EveryCopy) : Exception(Why), FEveryCopy(EveryCopy) {}
    bool EveryCopy() const { return FEveryCopy; }

private:
    bool FEveryCopy;
};

class TCopyFolder;

class TOfflineCopies {
public:
    // What all copies together may take on disk; the least recently used go first beyond it.
    static constexpr int64_t MaxTotalBytes = 200LL * 1024 * 1024;

    // $XDG_CACHE_HOME/kelvara, else ~/.cache/kelvara, whatever the application's name.
    static QString DefaultFolder();

    // Nothing is made on disk before the first copy is kept.
    explicit TOfflineCopies(QString Folder = DefaultFolder(), int64_t MaxBytes = MaxTotalBytes);

    const QString& Folder() const { return FFolder; }
    void SetFolder(const QString& Folder);
    int64_t MaxBytes() const { return FMaxBytes; }

    // The copy of Url, checked whole against its own checksum and size; it counts as used. Only a
    // regular file is read, never through a link, and no more of it than its header states (at
    // most MaxBytes, and never more than a document and its header). A copy that cannot be read,
    // or is not whole, is deleted and none is returned, so that it is fetched again and never
    // shown as garbage; whatever else stands under its name is removed unread.
    std::optional<TOfflineCopy> Find(const std::string& Url);
    // Marks the copy of Url as used now (for least-recently-used eviction).
    void Touch(const std::string& Url) const;
    // Keeps Copy in place of any earlier one, through a new temporary file renamed over its name,
    // then evicts the least recently used copies beyond MaxBytes; at the first copy kept in a run,
    // the temporary files a crash left in the folder go as well (app/CopyFolder.h). The folder is
    // made with mode 0700 when missing. Says why a copy could not be kept.
    TKeepResult Keep(const TOfflineCopy& Copy);
    // Why the folder cannot be used (not a folder, another user's), naming it; empty when it can
    // or does not exist yet.
    std::string Refusal() const;
    // The file that holds the copy of Url.
    QString PathOf(const std::string& Url) const;

private:
    std::string FolderPath() const;
    int64_t LargestFile() const;
    void Evict(const TCopyFolder& Folder, const QString& Kept);

    QString FFolder;
    int64_t FMaxBytes;
    // What the copies took at the last look, plus what was kept since; -1 before the first look.
    // Another instance's copies are seen at the next look.
    int64_t FKnownBytes = -1;
};

// A date and time as the status bar shows a copy's: local time, "2025-03-12 14:02".
QString CopyDateText(const QDateTime& Saved);
